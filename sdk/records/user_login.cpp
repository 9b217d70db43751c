/*
 * Builds login and registration records and lays them out as ordered form fields.
 */
#include "sdk/records/user_login.h"

// The texts are taken by value and moved, so a caller passing temporaries pays for no extra copy.
UserLogin::UserLogin(std::string email_text, std::string password_text)
    : email(std::move(email_text)), password(std::move(password_text)) {}

// Each call builds a new map from copies, leaving the record unchanged. The order of the emplace
// calls is the order of the fields.
FormFields UserLogin::GetDatas() const {
  FormFields fields;
  fields.emplace("email", std::string(email));
  fields.emplace("password", std::string(password));
  return fields;
}

UserRegister::UserRegister(std::string email_text, std::string password_text, std::string username_text,
                           std::string first_name_text, std::string last_name_text)
    : email(std::move(email_text)),
      password(std::move(password_text)),
      username(std::move(username_text)),
      first_name(std::move(first_name_text)),
      last_name(std::move(last_name_text)) {}

// The names here match those in Visit, so form and JSON carry the same keys.
FormFields UserRegister::GetDatas() const {
  FormFields fields;
  fields.emplace("email", std::string(email));
  fields.emplace("password", std::string(password));
  fields.emplace("username", std::string(username));
  fields.emplace("first_name", std::string(first_name));
  fields.emplace("last_name", std::string(last_name));
  return fields;
}
