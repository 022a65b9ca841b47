/*
 * Checks a password through one PAM transaction. It first rejects an unknown user or a service
 * name that is not a plain file name, then starts PAM with a conversation that answers every
 * prompt with the password. Authentication runs with empty stored passwords disallowed, and
 * failures are sorted into Unavailable (the service or its modules cannot work) or Refused.
 * Helpers supply the service name from the environment and the user name from the password
 * database.
 */
#include "saverwindow/PamCheck.h"

#include <pwd.h>
#include <security/pam_appl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Answers every prompt for a secret with the password; other messages get an
// empty answer. The modules free what we hand them.
int Converse(int count, const struct pam_message** messages, struct pam_response** responses,
             void* data) {
  // PAM_MAX_NUM_MSG bounds the batch; zero or negative counts are an error too.
  if (count <= 0 || count > PAM_MAX_NUM_MSG) return PAM_CONV_ERR;
  // calloc leaves entries for non-prompt messages with a null answer and zero retcode; PAM
  // releases the array and strings with free, hence calloc and strdup.
  auto* out = static_cast<pam_response*>(std::calloc(static_cast<size_t>(count), sizeof(pam_response)));
  if (!out) return PAM_BUF_ERR;
  const char* password = static_cast<const char*>(data);
  for (int i = 0; i < count; ++i) {
    const int style = messages[i]->msg_style;
    if (style == PAM_PROMPT_ECHO_OFF || style == PAM_PROMPT_ECHO_ON) {
      out[i].resp = strdup(password ? password : "");
      // On a failed copy, the answers already made are wiped and freed along with the array, and
      // nothing is handed back.
      if (!out[i].resp) {
        for (int j = 0; j < i; ++j) {
          if (out[j].resp) {
            explicit_bzero(out[j].resp, std::strlen(out[j].resp));
            std::free(out[j].resp);
          }
        }
        std::free(out);
        return PAM_BUF_ERR;
      }
    }
  }
  *responses = out;
  return PAM_SUCCESS;
}

}  // namespace

std::string PasswordServiceName() {
  const char* s = std::getenv("SWFSAVER_PAM_SERVICE");
  // An empty value counts as unset.
  return (s && *s) ? std::string(s) : std::string("swfsaver");
}

std::string CurrentUserName() {
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  // The entry must fit the 16384-byte buffer; a failed lookup or no entry for the uid gives "".
  if (getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found) return {};
  return found->pw_name;
}

PamResult CheckLoginPassword(const std::string& service, const std::string& user,
                             const char* password, std::string& why) {
  if (user.empty()) {
    why = "The password cannot be checked: the current user is unknown.";
    return PamResult::Unavailable;
  }
  // A service name is a file name in the modules' configuration folder.
  if (service.empty() || service.find('/') != std::string::npos || service[0] == '.') {
    why = "The password cannot be checked: invalid authentication service name.";
    return PamResult::Unavailable;
  }
  // The password rides in the conversation's data pointer; the cast only fits the void* field, and
  // Converse only reads it.
  const pam_conv conv{&Converse, const_cast<char*>(password)};
  pam_handle_t* handle = nullptr;
  int rc = pam_start(service.c_str(), user.c_str(), &conv, &handle);
  // pam_start can fail yet leave a handle, which then supplies the message and must be ended.
  if (rc != PAM_SUCCESS || !handle) {
    why = std::string("The password cannot be checked: ") +
          (handle ? pam_strerror(handle, rc) : "the authentication service cannot be started.");
    if (handle) pam_end(handle, rc);
    return PamResult::Unavailable;
  }
  rc = pam_authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
  PamResult result = PamResult::Accepted;
  if (rc != PAM_SUCCESS) {
    why = pam_strerror(handle, rc);
    // A service without usable modules cannot check anything at all.
    result = (rc == PAM_ABORT || rc == PAM_BUF_ERR ||
              rc == PAM_MODULE_UNKNOWN || rc == PAM_SYMBOL_ERR || rc == PAM_SERVICE_ERR)
                 ? PamResult::Unavailable
                 : PamResult::Refused;
    if (result == PamResult::Unavailable) why = "The password cannot be checked: " + why;
  }
  pam_end(handle, rc);
  return result;
}
