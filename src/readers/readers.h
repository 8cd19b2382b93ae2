// The document readers of the application: Word packages and models, PDFs through the helper
// process, and the visual hunks of both. The window and the command line compare with these.
#pragma once

#include "core/run.h"

namespace tessaro {

SideReaders standardReaders();

} // namespace tessaro
