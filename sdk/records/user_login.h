// Login and registration data as form-field maps. No request of the API client sends them; the
// maps are there for callers that post forms.
#pragma once

#include <nlohmann/ordered_map.hpp>

#include <string>

// Text-to-text map that keeps entries in the order they were added.
using FormFields = nlohmann::ordered_map<std::string, std::string>;

struct UserLogin {
  std::string email;
  std::string password;

  UserLogin() = default;
  UserLogin(std::string email_text, std::string password_text);

  // "email", "password", in that order.
  FormFields GetDatas() const;

  template <class Io, class Self>
  static void Visit(Io& io, Self& self) {
    io.Field("email", self.email);
    io.Field("password", self.password);
  }
};

struct UserRegister {
  std::string email;
  std::string password;
  std::string username;
  std::string first_name;
  std::string last_name;

  UserRegister() = default;
  UserRegister(std::string email_text, std::string password_text, std::string username_text,
               std::string first_name_text, std::string last_name_text);

  // "email", "password", "username", "first_name", "last_name", in that order.
  FormFields GetDatas() const;

  template <class Io, class Self>
  static void Visit(Io& io, Self& self) {
    io.Field("email", self.email);
    io.Field("password", self.password);
    io.Field("username", self.username);
    io.Field("first_name", self.first_name);
    io.Field("last_name", self.last_name);
  }
};
