// The player's profile as the backend describes it, with the objects nested in it.
// Each record's Visit lists its members in declaration order; reading and writing both use it.
#pragma once

#include "sdk/records/json_text.h"

#include <string>
#include <vector>

struct Role {
  std::string name;
  std::string description;
  int id = 0;
  std::string slug;
  bool active = false;

  template <class Io, class Self>
  static void Visit(Io& io, Self& self) {
    io.Field("name", self.name);
    io.Field("description", self.description);
    io.Field("id", self.id);
    io.Field("slug", self.slug);
    io.Field("active", self.active);
  }
};

// The player's entry for one game; the game finds its own by `game_slug`.
struct Game {
  double coin = 0;
  std::string game_slug;
  int game_id = 0;
  std::string game__name;
  std::string version;  // the app version the backend expects
  JsonValue config;     // the game's stored data document; null when none

  template <class Io, class Self>
  static void Visit(Io& io, Self& self) {
    io.Field("coin", self.coin);
    io.Field("game_slug", self.game_slug);
    io.Field("game_id", self.game_id);
    io.Field("game__name", self.game__name);
    io.Field("version", self.version);
    io.Field("config", self.config);
  }
};

struct User {
  int id = 0;
  bool active = false;
  bool is_new = false;
  std::string email;
  std::string first_name;
  std::string last_name;
  std::string username;
  std::string full_name;
  std::string image;
  std::string source;
  bool is_gift_get = false;
  bool mail_is_allowed = false;
  std::string gift_date;
  std::string coin;  // the backend coin balance, a decimal number as text
  std::string unique_id;
  std::string gsm;
  std::vector<Role> roles;
  std::vector<Game> games;
  std::string version;
  bool under_construction = false;  // the backend is in maintenance

  template <class Io, class Self>
  static void Visit(Io& io, Self& self) {
    io.Field("id", self.id);
    io.Field("active", self.active);
    io.Field("is_new", self.is_new);
    io.Field("email", self.email);
    io.Field("first_name", self.first_name);
    io.Field("last_name", self.last_name);
    io.Field("username", self.username);
    io.Field("full_name", self.full_name);
    io.Field("image", self.image);
    io.Field("source", self.source);
    io.Field("is_gift_get", self.is_gift_get);
    io.Field("mail_is_allowed", self.mail_is_allowed);
    io.Field("gift_date", self.gift_date);
    io.Money("coin", self.coin);
    io.Field("unique_id", self.unique_id);
    io.Field("gsm", self.gsm);
    io.Field("roles", self.roles);
    io.Field("games", self.games);
    io.Field("version", self.version);
    io.Field("under_construction", self.under_construction);
  }
};

struct Tokens {
  std::string access_token;  // bearer token of authenticated requests
  std::string refresh_token;

  template <class Io, class Self>
  static void Visit(Io& io, Self& self) {
    io.Field("access_token", self.access_token);
    io.Field("refresh_token", self.refresh_token);
  }
};
