// Recognising the words of a drawn page with Tesseract: the page turned upright and straightened,
// its words read with their boxes and confidence, and given back as text runs in page space, one
// run a word, as the text device gives the runs of a page with text.
#pragma once

#include "pdf/pdf_model.h"
#include "pdfhelper/text_model.h"

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace tessaro {

// The language data of `language` is not installed.
class OcrLanguageMissing : public std::runtime_error {
public:
  explicit OcrLanguageMissing(QString language)
      : std::runtime_error("OCR language data missing"), m_language(std::move(language)) {}
  const QString &language() const { return m_language; }

private:
  QString m_language;
};

// Words recognised with a confidence below this (0 to 100) are marked unsure; below
// OCR_MIN_CONFIDENCE they are dropped as specks and noise.
inline constexpr float OCR_UNSURE_CONFIDENCE = 75;
inline constexpr float OCR_MIN_CONFIDENCE = 30;

struct RecognisedPage {
  std::vector<RawRun> runs; // reading order
  bool complete = true;     // false when recognition ran out of time part of the way
};

// One Tesseract engine: a thread recognises its pages with one of its own.
class OcrReader {
public:
  // Throws OcrLanguageMissing when a language of `langs` (validated) has no data.
  explicit OcrReader(const QString &langs);
  OcrReader(const OcrReader &) = delete;
  OcrReader &operator=(const OcrReader &) = delete;
  ~OcrReader();

  // The words of page `page` drawn as `pixels` at `scale` pixels per point, the drawing's top-left
  // pixel at page point (x0, y0).
  RecognisedPage recognise(const PdfPagePixels &pixels, double scale, double x0, double y0,
                           int page);

private:
  std::unique_ptr<tesseract::TessBaseAPI> m_api;
};

} // namespace tessaro
