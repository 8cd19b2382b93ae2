// The client against helpers that die, hang, break the protocol or send models that do not hold
// together: each is a clean failure of that one request, and a helper that dies is given one
// second chance.
#include "pdf/pdf_client.h"

#include "pdf_writer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using namespace test;

class FakeHelper : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    qputenv("TESSARO_FAKE_HELPER_LOG", m_dir.filePath(QStringLiteral("log")).toLocal8Bit());
    qputenv("TESSARO_REAL_HELPER", TESSARO_REAL_HELPER);
    setPdfHelperPath(QStringLiteral(TESSARO_FAKE_HELPER));
  }
  void TearDown() override { setPdfHelperPath({}); }

  static void mode(const char *m) { qputenv("TESSARO_FAKE_HELPER_MODE", m); }
  // How many helpers started, or how many requests they read.
  int logged(const char *what = "start") const {
    QFile log(m_dir.filePath(QStringLiteral("log")));
    return log.open(QIODevice::ReadOnly) ? static_cast<int>(log.readAll().count(what)) : 0;
  }
  static QString failure(int timeoutMs = limits::PDF_HELPER_TIMEOUT_MS) {
    try {
      loadPdf(pdfOfPages({textAt(20, 50, 12, "fine")}), timeoutMs);
    } catch (const UserError &e) {
      return e.message();
    }
    return QStringLiteral("no failure");
  }

  QTemporaryDir m_dir;
};

const QString DAMAGED =
    QStringLiteral("Non riesco ad aprire questo PDF: il file potrebbe essere danneggiato.");

TEST_F(FakeHelper, BadRepliesFailTheRequestAfterOneFreshHelper) {
  for (const char *m : {"die", "truncated", "oversized", "garbage", "bad-index", "empty-frame"}) {
    const int before = logged("request");
    mode(m);
    EXPECT_EQ(failure(), DAMAGED) << m;
    // The request reached two helpers: the one that failed and a fresh one (the first may be the
    // spare that the last failure left in the pool, started before the mode changed).
    EXPECT_EQ(logged("request") - before, 2) << m;
  }
}

TEST_F(FakeHelper, AHelperThatDiesOnceIsReplacedAndTheFileReads) {
  mode("die-once");
  EXPECT_EQ(loadPdf(pdfOfPages({textAt(20, 50, 12, "fine")})).text, u"fine\n"_qs);
  EXPECT_EQ(logged(), 2);
}

TEST_F(FakeHelper, AStuckHelperGivesUpAtTheWatchdogWithoutASecondTry) {
  mode("hang");
  EXPECT_EQ(failure(300), DAMAGED);
  EXPECT_EQ(logged("request"), 1);
}

TEST_F(FakeHelper, TheWatchdogTimesEachPieceOfALongRequest) {
  // The whole request takes three times the watchdog's time; each piece well under it.
  mode("progress");
  EXPECT_EQ(failure(300), u"Il PDF è protetto da password."_qs);
  // A helper that reports the same piece again is not getting on.
  mode("stalled-progress");
  EXPECT_EQ(failure(300), DAMAGED);
}

TEST(PdfHelperPath, AMissingHelperIsAnInternalFailure) {
  setPdfHelperPath(QStringLiteral("/nonexistent/tessaro-pdf"));
  bool internal = false;
  try {
    loadPdf(pdfOfPages({textAt(20, 50, 12, "fine")}));
  } catch (const UserError &) {
    // a missing helper is no fault of the file
  } catch (const std::runtime_error &) {
    internal = true;
  }
  EXPECT_TRUE(internal);
  setPdfHelperPath({});
  EXPECT_EQ(loadPdf(pdfOfPages({textAt(20, 50, 12, "back")})).text, u"back\n"_qs);
}

} // namespace
} // namespace tessaro
