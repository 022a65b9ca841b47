#pragma once
// Checks a user's login password through the system's authentication
// modules. The password is handed to the modules only; nothing keeps it.
#include <string>

enum class PamResult { Accepted, Refused, Unavailable };

// `why` receives the reason when the result is Unavailable (the service could
// not be started) or Refused.
PamResult CheckLoginPassword(const std::string& service, const std::string& user,
                             const char* password, std::string& why);

// The service named by SWFSAVER_PAM_SERVICE, default "swfsaver".
std::string PasswordServiceName();
// The login name of the user running this process ("" when unknown).
std::string CurrentUserName();
