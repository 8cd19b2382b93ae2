// The options of tessaro-cli's commands, read by the suite's one command-line reader: the
// pointer to the help its mistakes end with, and the options that several commands share.
#pragma once

#include "core/command_line.h"

#include <QStringList>

#include <optional>

namespace tessaro::cli {

// " Vedi tessaro-cli --help.": the end of every message about the arguments.
extern const QString SEE_HELP;

// A command's arguments, read as the suite reads every command line.
struct Arguments : tessaro::Arguments {};

// The command line read as tessaro-cli reads it: mistakes point to its help.
Arguments parseArguments(const QStringList &args, const OptionSpec &spec);

// `spec` with the options of recognising scans: --ocr and --ocr-lang LANGUAGES.
OptionSpec withOcr(OptionSpec spec);
// The languages to recognise scans in when --ocr is given: --ocr-lang's, ita+eng unless given.
// Nothing without --ocr; a UserError for --ocr-lang alone or languages that are not names.
std::optional<QString> ocrLanguages(const Arguments &a);

} // namespace tessaro::cli
