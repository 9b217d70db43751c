// A collectible and the collection it belongs to.
#pragma once

#include "sdk/records/json_text.h"
#include "sdk/records/user.h"

#include <optional>
#include <string>

// Declared before NFT, because the std::optional<Collection> there needs the complete type.
struct Collection {
  int id = 0;
  std::string name;
  std::string title;
  std::string sub_title;
  std::string description;
  std::string slug;
  bool launched = false;
  int collectibles = 0;
  int un_generated = 0;
  int listed = 0;
  std::string floor_price;  // an amount as text
  std::string logo;
  std::string background_img;
  bool active = false;

  // One member list for reading and writing: Self is deduced as const or mutable. A new member
  // needs a line here too, or visitors pass it by.
  template <class Io, class Self>
  static void Visit(Io& io, Self& self) {
    io.Field("id", self.id);
    io.Field("name", self.name);
    io.Field("title", self.title);
    io.Field("sub_title", self.sub_title);
    io.Field("description", self.description);
    io.Field("slug", self.slug);
    io.Field("launched", self.launched);
    io.Field("collectibles", self.collectibles);
    io.Field("un_generated", self.un_generated);
    io.Field("listed", self.listed);
    // The price is kept as text, so it goes through Money, unlike the plain text members around
    // it.
    io.Money("floor_price", self.floor_price);
    io.Field("logo", self.logo);
    io.Field("background_img", self.background_img);
    io.Field("active", self.active);
  }
};

struct NFT {
  int id = 0;
  bool active = false;
  std::string name;
  std::string slug;
  std::string amount;  // an amount as text
  int rank = 0;
  std::string type;
  bool is_listed = false;
  std::string image;  // address of the collectible's picture
  int collection_id = 0;
  // Any JSON value, kept as a tree with its members in order; null until filled.
  JsonValue attributes;
  // Owner and collection are held by value, so a copied NFT carries its own. Check both before
  // use: either may be empty, and collection_id is a separate member that does not show whether
  // the collection is present.
  std::optional<User> owner;
  std::optional<Collection> collection;

  template <class Io, class Self>
  static void Visit(Io& io, Self& self) {
    io.Field("id", self.id);
    io.Field("active", self.active);
    io.Field("name", self.name);
    io.Field("slug", self.slug);
    io.Money("amount", self.amount);
    io.Field("rank", self.rank);
    io.Field("type", self.type);
    io.Field("is_listed", self.is_listed);
    io.Field("image", self.image);
    io.Field("collection_id", self.collection_id);
    io.Field("attributes", self.attributes);
    io.Field("owner", self.owner);
    io.Field("collection", self.collection);
  }
};
