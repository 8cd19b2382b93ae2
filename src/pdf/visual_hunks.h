// The changes that are not text: visual items of the two versions paired, the unpaired ones
// turned into hunks placed among the text hunks, and signatures without a box turned into notes.
#pragma once

#include "core/records.h"

#include <QString>

#include <array>

namespace tessaro {

struct VisLabel {
  const char16_t *kind;
  const char16_t *label; // catalogue source text
};

// Labels by item kind; a kind not listed is an "Annotation".
inline constexpr std::array<VisLabel, 16> VIS_LABEL = {{
    {u"sig", u"Digital signature"},
    {u"img", u"Image"},
    {u"Stamp", u"Stamp"},
    {u"Ink", u"Hand drawing"},
    {u"FreeText", u"Note"},
    {u"Text", u"Note"},
    {u"Highlight", u"Highlight"},
    {u"Underline", u"Highlight"},
    {u"StrikeOut", u"Highlight"},
    {u"Squiggly", u"Highlight"},
    {u"Square", u"Shape"},
    {u"Circle", u"Shape"},
    {u"Line", u"Shape"},
    {u"Polygon", u"Shape"},
    {u"PolyLine", u"Shape"},
    {u"FileAttachment", u"Attachment"},
}};

// The shown label of a kind.
QString visLabel(const QString &kind);

// Adds the visual hunks to `result.hunks`, replaces `result.notes`, sorts all hunks into reading
// order and renumbers them, keeping move partners paired. Needs both models' tokens.
void addVisualHunks(ComparisonResult &result, const DocumentModel &a, const DocumentModel &b);

} // namespace tessaro
