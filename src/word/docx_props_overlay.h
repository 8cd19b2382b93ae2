// Laying one level of formatting over another: every field the upper record sets replaces the
// lower one's, so that defaults, styles, numbering levels and direct formatting stack up.
#pragma once

#include "word/word_props.h"

namespace tessaro {

void overlay(ParaProps &under, const ParaProps &top);
void overlay(RunProps &under, const RunProps &top);

} // namespace tessaro
