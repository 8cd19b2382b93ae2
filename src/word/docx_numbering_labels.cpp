/*
 * Works out the label of a numbered paragraph from running counters. numLabel resolves the
 * paragraph's numId to a list level, counts that level on, and has labelText fill in its pattern.
 * The counters live in the caller's state, so paragraphs must come in document order, once each.
 */
#include "word/docx_numbering_labels.h"

#include "core/limits.h"

namespace tessaro {

namespace {

// Levels whose counters restart when a shallower level counts on.
constexpr int LAST_RESET_LEVEL = 9;

QString labelText(const NumberingLevel &level, const std::map<int, NumberingLevel> &levels,
                  const std::map<int, long long> &counters) {
  if (level.fmt == QLatin1String("bullet")) {
    return bulletChar(level.text).left(limits::NUM_LABEL_MAX_CHARS);
  }
  QString out;
  const QString &pattern = level.text;
  for (qsizetype i = 0; i < pattern.size() && out.size() < limits::NUM_LABEL_MAX_CHARS; ++i) {
    const QChar c = pattern[i];
    if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1].isDigit() &&
        pattern[i + 1].unicode() < 128) {
      // Placeholders count levels from 1, the maps from 0: "%2" reads level 1.
      const int ref = pattern[i + 1].unicode() - '0' - 1;
      ++i;
      const auto def = levels.find(ref);
      if (def == levels.end()) {
        continue;
      }
      const auto counter = counters.find(ref);
      // A level not counted yet shows its start value and gets no counter.
      const long long n = counter == counters.end() ? def->second.start : counter->second;
      out += fmtNum(n, def->second.fmt);
      continue;
    }
    out += c;
  }
  out.truncate(limits::NUM_LABEL_MAX_CHARS);
  return out;
}

} // namespace

std::optional<NumLabel> numLabel(NumberingCounters &state, const NumberingDefs &defs,
                                 const ParaProps &p) {
  if (!p.numId || *p.numId == QLatin1String("0")) {
    return std::nullopt;
  }
  const auto inst = defs.nums.constFind(*p.numId);
  if (inst == defs.nums.cend() || !inst->abs) {
    return std::nullopt;
  }
  const auto levels = defs.abs.constFind(*inst->abs);
  if (levels == defs.abs.cend()) {
    return std::nullopt;
  }
  const int ilvl = p.ilvl.value_or(0);
  const auto level = levels->find(ilvl);
  if (level == levels->end()) {
    return std::nullopt;
  }

  // Counters belong to the abstract definition, so lists sharing it continue one count.
  std::map<int, long long> &counters = state.counters[*inst->abs];
  const auto ov = inst->ov.find(ilvl);
  if (ov != inst->ov.end() && state.usedOverrides.emplace(*p.numId, ilvl).second) {
    // One less, because the step below adds it back: an override of 5 is stored as 4 and shows 5.
    counters[ilvl] = static_cast<long long>(ov->second) - 1;
  }
  const auto counter = counters.find(ilvl);
  if (counter == counters.end()) {
    counters[ilvl] = level->second.start;
  } else {
    ++counter->second;
  }
  // Beyond level 9 the erased range would run backwards.
  if (ilvl < LAST_RESET_LEVEL) {
    counters.erase(counters.upper_bound(ilvl), counters.upper_bound(LAST_RESET_LEVEL));
  }
  return NumLabel{labelText(level->second, *levels, counters), &level->second};
}

} // namespace tessaro
