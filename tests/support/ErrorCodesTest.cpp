/*
 * Checks how error codes become text: ErrorText for the program's own codes, unassigned codes and
 * system codes; LastErrorCode for a failure that left no code; ComposeErrorReport and ReportError
 * for the joined message and the box that shows it; and cError for an exception's text.
 */
#include <gtest/gtest.h>

#include "platform/sys/LastError.h"
#include "support/ReportError.h"
#include "support/cError.h"

namespace {

TEST(ErrorText, OwnCodesUnknownFormsAndSystemCodes) {
  struct Case {
    err::Code code;
    const char* text;
  } cases[] = {
      {0x08000001u, "Attempt to create the file failed."},
      {0x0800000Bu, "The file is missing or corrupt."},
      {0x0800001Du, "The software cannot access this file version."},
      {0x0800000Cu, "<unknown error: 134217740>"},  // unassigned
      {0x0800001Eu, "<unknown error: 134217758>"},
      {0x88000000u, "<unknown error: -2013265920>"},  // bit 27 set: never the system's
      {0x00001234u, "<unknown error: 4660>"},
      {38u, "The end of the file was reached."},
  };
  // Unknown codes print as signed 32-bit decimal, so 0x0800000C gives 134217740, while 0x88000000,
  // with its top bit set, gives -2013265920.
  for (const auto& c : cases) EXPECT_EQ(ErrorText(c.code), c.text) << std::hex << c.code;
  EXPECT_FALSE(ErrorText(0).empty());
}

TEST(LastErrorCode, NeverReportsSuccessForAFailure) {
  win::SetLastError(0);
  // A zero last error becomes NoErrorInformation, so a failed call never reads as success.
  EXPECT_EQ(LastErrorCode(), err::NoErrorInformation);
  EXPECT_EQ(LastErrorText(), "A Windows API function failed but no error information was returned.");
  win::SetLastError(win::ERROR_ACCESS_DENIED);
  EXPECT_EQ(LastErrorCode(), win::ERROR_ACCESS_DENIED);
  EXPECT_EQ(win::ErrorFromErrno(ENOENT), win::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(win::ErrorFromErrno(ENOSPC), win::ERROR_DISK_FULL);
  EXPECT_EQ(win::ErrorFromErrno(EEXIST), win::ERROR_FILE_EXISTS);
}

TEST(ReportError, ComposesPrefixTextAndSuffixWithSingleBlanks) {
  const std::string text = ErrorText(err::FileNotFound);
  // Empty prefix and suffix add no blanks, and each non-empty one is joined by exactly one blank.
  EXPECT_EQ(ComposeErrorReport(err::FileNotFound, "", ""), text);
  EXPECT_EQ(ComposeErrorReport(err::FileNotFound, "Could not open.", "http://x"),
            "Could not open. " + text + " http://x");
  std::string caption, shown;
  // Replaces the message box, so the caption and text ReportError would show land in these
  // strings.
  SetErrorBoxShower([&](std::uintptr_t, const std::string& c, const std::string& t) {
    caption = c;
    shown = t;
  });
  ReportError(0, err::FileNotFound, "Before");
  EXPECT_EQ(caption, "Error");
  EXPECT_EQ(shown, "Before " + text);
}

TEST(cError, FromCodeAppendsTheSubject) {
  EXPECT_STREQ(cError::FromCode(err::MissingOrCorrupt, "/x.pak").what(),
               "The file is missing or corrupt. /x.pak");
  EXPECT_STREQ(cError::FromCode(err::InvalidFormat).what(),
               "The file format is invalid or unrecognized.");
}

}  // namespace
