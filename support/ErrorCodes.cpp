/*
 * Turns an error code into its one-line message and builds cError exceptions from a code or from
 * the thread's last operating-system error. ErrorText uses the own-code bit to choose a table: own
 * codes are looked up in kOwnMessages, all other codes in kSystemMessages. A code found in neither
 * table gets a "<unknown error: N>" text instead. LastErrorCode replaces a zero last error with
 * NoErrorInformation before any text is built. FromCode and FromLastError add a blank and the
 * subject only when a subject is given.
 */
#include "support/ErrorCodes.h"

#include <string_view>

#include "platform/sys/LastError.h"
#include "support/cError.h"

namespace {

// Pairs a code with its text; the string_views point at string literals, so the entries stay valid
// for the whole run.
struct MessageEntry {
  err::Code code;
  std::string_view text;
};

// The system's own messages, searched in order; the final entry ends the table.
constexpr MessageEntry kOwnMessages[] = {
    {0x08000001u, "Attempt to create the file failed."},
    {0x08000002u, "Attempt to open the file failed."},
    {0x08000003u, "Attempt to read from the file failed."},
    {0x08000004u, "Attempt to write to the file failed."},
    {0x08000005u, "Attempt to position within the file failed."},
    {0x08000006u, "The record is deleted."},
    {0x08000007u, "The buffer size is too small."},
    {0x08000008u, "End of file."},
    {0x08000009u, "The file already exists."},
    {0x0800000Au, "The file format is invalid or unrecognized."},
    {0x0800000Bu, "The file is missing or corrupt."},
    {0x0800000Eu, "Memory allocation failed."},
    {0x0800000Fu, "GDI operation failed."},
    {0x08000010u, "Attempt to load the file failed."},
    {0x08000011u, "Attempt to save the file failed."},
    {0x08000012u, "Create window failed."},
    {0x08000013u, "Attempt to initialize the driver was unsuccessful."},
    {0x08000014u, "File not found."},
    {0x08000015u, "Backup failed."},
    {0x08000016u, "Operation cancelled."},
    {0x08000017u, "The keyword is invalid or unrecognized."},
    {0x08000018u, "The syntax is incorrect."},
    {0x08000019u, "End of line."},
    {0x0800001Au, "The function is invalid."},
    {0x0800001Bu, "The function is unsupported."},
    {0x0800001Cu, "A Windows API function failed but no error information was returned."},
    {0x0800001Du, "The software cannot access this file version."},
    {0, {}},
};

// Our own one-line texts for the operating-system codes this platform
// produces; it has no system message catalogue to ask.
constexpr MessageEntry kSystemMessages[] = {
    {win::ERROR_SUCCESS, "The operation succeeded."},
    {win::ERROR_INVALID_FUNCTION, "The function is not available."},
    {win::ERROR_FILE_NOT_FOUND, "The file does not exist."},
    {win::ERROR_PATH_NOT_FOUND, "A folder on the path does not exist."},
    {win::ERROR_TOO_MANY_OPEN_FILES, "Too many files are open."},
    {win::ERROR_ACCESS_DENIED, "Access to the file was refused."},
    {win::ERROR_INVALID_HANDLE, "The file handle is not valid."},
    {win::ERROR_NOT_ENOUGH_MEMORY, "There is not enough memory."},
    {win::ERROR_WRITE_PROTECT, "The medium is read-only."},
    {win::ERROR_SEEK, "The position in the file could not be set."},
    {win::ERROR_WRITE_FAULT, "The device could not be written."},
    {win::ERROR_READ_FAULT, "The device could not be read."},
    {win::ERROR_GEN_FAILURE, "The device reported an input or output failure."},
    {win::ERROR_SHARING_VIOLATION, "The file is in use by another process."},
    {win::ERROR_LOCK_VIOLATION, "The file is locked by another process."},
    {win::ERROR_HANDLE_EOF, "The end of the file was reached."},
    {win::ERROR_HANDLE_DISK_FULL, "The file has grown beyond what the disk allows."},
    {win::ERROR_NOT_SUPPORTED, "The request is not supported."},
    {win::ERROR_FILE_EXISTS, "The file already exists."},
    {win::ERROR_INVALID_PARAMETER, "A parameter is not valid."},
    {win::ERROR_DISK_FULL, "The disk is full."},
    {win::ERROR_INVALID_NAME, "The file name is not valid."},
    {win::ERROR_NEGATIVE_SEEK, "The position would lie before the start of the file."},
    {win::ERROR_DIR_NOT_EMPTY, "The folder is not empty."},
    {win::ERROR_BUSY, "The resource is busy."},
    {win::ERROR_ALREADY_EXISTS, "The name already exists."},
    {win::ERROR_FILENAME_EXCED_RANGE, "The file name is too long."},
    {win::ERROR_DIRECTORY, "The name is not a folder."},
    {win::ERROR_CANT_RESOLVE_FILENAME, "The name could not be resolved (a link loops)."},
};

// Prints the code as a signed 32-bit number, so a code with the top bit set appears negative,
// while 0x0800000C (missing from the own table) gives "<unknown error: 134217740>".
std::string UnknownForm(err::Code code) {
  return "<unknown error: " + std::to_string(static_cast<std::int32_t>(code)) + ">";
}

}  // namespace

std::string ErrorText(err::Code code) {
  // Any code carrying bit 27 is searched only among the own messages, even when no own entry
  // matches it.
  if (code & err::kOwnCodeBit) {
    // The scan stops at the zero-code entry, so that entry must stay last in kOwnMessages.
    for (const MessageEntry* e = kOwnMessages; e->code != 0; ++e)
      if (e->code == code) return std::string(e->text);
    return UnknownForm(code);
  }
  // This table has no end marker; the range-for walks every entry.
  for (const auto& e : kSystemMessages)
    if (e.code == code) return std::string(e.text);
  return UnknownForm(code);
}

err::Code LastErrorCode() {
  const err::Code code = win::GetLastError();
  // A zero last error becomes NoErrorInformation, so callers that report a failure never show a
  // zero code's text.
  return code != 0 ? code : err::NoErrorInformation;
}

std::string LastErrorText() { return ErrorText(LastErrorCode()); }

// For example, FromCode(err::OpenFailed, "a.txt") carries "Attempt to open the file failed.
// a.txt"; with an empty subject no blank is added.
cError cError::FromCode(err::Code code, const std::string& subject) {
  std::string text = ErrorText(code);
  if (!subject.empty()) text += " " + subject;
  return cError(text);
}

// Reads the last error first, so nothing that could change it may run between the failed call and
// this one.
cError cError::FromLastError(const std::string& subject) {
  std::string text = LastErrorText();
  if (!subject.empty()) text += " " + subject;
  return cError(text);
}
