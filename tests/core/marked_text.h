// Models written with their text roles marked inline, for tests: [label] and {page number}.
#pragma once

#include "core/records.h"

#include <QString>

namespace tessaro {

inline DocumentModel marked(const QString &written) {
  DocumentModel m;
  for (const QChar c : written) {
    if (c == u'[' || c == u'{') {
      m.roles.push_back({static_cast<int>(m.text.size()), 0,
                         c == u'[' ? TextRole::Label : TextRole::PageNumber});
    } else if (c == u']' || c == u'}') {
      m.roles.back().e = static_cast<int>(m.text.size());
    } else {
      m.text += c;
    }
  }
  return m;
}

} // namespace tessaro
