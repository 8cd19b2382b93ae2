// The folder `render` writes into, replaced as a whole: the new pages are drawn into a temporary
// folder beside the old ones and take their place only once all of them are written, so a failed
// render leaves the previous one as it was and a finished one keeps no page of an older one.
#pragma once

#include "core/output_file.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

namespace tessaro::cli {

class RenderFolder {
public:
  // Checks `out` (made when missing) and what a render would replace there: its "left" and
  // "right" folders may hold only the pages of an earlier render, and "render.json" must be an
  // ordinary file or missing; none of them may be one of `inputs`. Throws OutputRefused.
  RenderFolder(QString out, QStringList inputs);
  ~RenderFolder();
  RenderFolder(const RenderFolder &) = delete;
  RenderFolder &operator=(const RenderFolder &) = delete;

  // Where a file of the new render is written for now, named in messages as its final path.
  // `relative` is "left/page-0001.png", "render.json" and the like.
  OutputTarget target(const QString &relative) const;
  // The folder `sub` ("left", "right") of the new render, made when first asked.
  void makeFolder(const QString &sub) const;
  // Writes the file `relative` of the new render as `write` produces it into the stream, so that
  // a large file is never held whole; a failed write throws OutputRefused naming the file.
  void writeFile(const QString &relative, const std::function<void(FILE *)> &write) const;

  // Puts the new render in place of the old one.
  void commit(const QStringList &subs, const QString &index);

private:
  void checkReplaceable(const QString &sub) const;

  QString m_out;
  QStringList m_inputs;
  QString m_staging; // the temporary folder, removed with whatever it still holds
};

} // namespace tessaro::cli
