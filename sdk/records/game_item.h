// Items of the backend's game item list.
#pragma once

#include <string>

// One entry of the list, with defaults that stand until a visitor fills them.
struct GameItem {
  std::string name;
  std::string description;
  int id = 0;
  std::string amount;  // an amount as text
  std::string slug;
  int value = 0;
  bool active = false;

  // Self is deduced, so the same member list serves const and mutable items. The strings are the
  // names used outside.
  template <class Io, class Self>
  static void Visit(Io& io, Self& self) {
    io.Field("name", self.name);
    io.Field("description", self.description);
    io.Field("id", self.id);
    io.Money("amount", self.amount);
    io.Field("slug", self.slug);
    io.Field("value", self.value);
    io.Field("active", self.active);
  }
};

struct GameItemImage {
  std::string path;

  template <class Io, class Self>
  static void Visit(Io& io, Self& self) {
    io.Field("path", self.path);
  }
};
