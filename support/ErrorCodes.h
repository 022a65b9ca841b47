#pragma once
// Error codes and their one-line texts. The system's own codes have bit 27
// set; codes with bit 27 clear are the operating system's last-error codes.
#include <cstdint>
#include <string>

namespace err {

using Code = std::uint32_t;

inline constexpr Code kOwnCodeBit = 0x08000000u;

inline constexpr Code CreateFailed = 0x08000001u;
inline constexpr Code OpenFailed = 0x08000002u;
inline constexpr Code ReadFailed = 0x08000003u;
inline constexpr Code WriteFailed = 0x08000004u;
inline constexpr Code SeekFailed = 0x08000005u;
inline constexpr Code RecordDeleted = 0x08000006u;
inline constexpr Code BufferTooSmall = 0x08000007u;
inline constexpr Code EndOfFile = 0x08000008u;
inline constexpr Code FileExists = 0x08000009u;
inline constexpr Code InvalidFormat = 0x0800000Au;
inline constexpr Code MissingOrCorrupt = 0x0800000Bu;
inline constexpr Code OutOfMemory = 0x0800000Eu;
inline constexpr Code GdiFailed = 0x0800000Fu;
inline constexpr Code LoadFailed = 0x08000010u;
inline constexpr Code SaveFailed = 0x08000011u;
inline constexpr Code CreateWindowFailed = 0x08000012u;
inline constexpr Code DriverInitFailed = 0x08000013u;
inline constexpr Code FileNotFound = 0x08000014u;
inline constexpr Code BackupFailed = 0x08000015u;
inline constexpr Code Cancelled = 0x08000016u;
inline constexpr Code InvalidKeyword = 0x08000017u;
inline constexpr Code SyntaxError = 0x08000018u;
inline constexpr Code EndOfLine = 0x08000019u;
inline constexpr Code InvalidFunction = 0x0800001Au;
inline constexpr Code UnsupportedFunction = 0x0800001Bu;
inline constexpr Code NoErrorInformation = 0x0800001Cu;
inline constexpr Code UnsupportedVersion = 0x0800001Du;

}  // namespace err

// The message line for any code; never fails.
std::string ErrorText(err::Code code);

// The calling thread's last operating-system error, or NoErrorInformation
// when none was recorded, so that a failure never reads as success.
err::Code LastErrorCode();

// ErrorText(LastErrorCode()).
std::string LastErrorText();
