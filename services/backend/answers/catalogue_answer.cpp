/*
 * Turns rows for collectibles, collections and game items into the JSON the API answers with.
 * NftJson is the one that reads further: it looks up the owner and the collection by id and embeds
 * them, with null for whatever is not found, so an incomplete row still gives a full set of
 * members. Picture addresses are built from the caller's base and the id; no check is made that a
 * picture exists.
 */
#include "services/backend/answers/catalogue_answer.h"

#include "services/backend/answers/user_answer.h"
#include "services/backend/money.h"
#include "services/backend/storage/user_store.h"

namespace backend::answers {
namespace {

std::string PictureAddress(std::string_view base, std::string_view kind, std::int64_t id) {
  return std::string(base) + "/media/images/" + std::string(kind) + "/" + std::to_string(id) + ".png";
}

}  // namespace

Json NftJson(storage::Database& db, const storage::NftRow& nft, std::string_view base,
             std::int64_t viewer_id) {
  // The last argument turns exceptions off: malformed text gives a discarded value, which is
  // replaced by null so that one bad row does not fail the whole answer.
  Json attributes = Json::parse(nft.attributes, nullptr, false);
  if (attributes.is_discarded()) attributes = nullptr;
  Json owner = nullptr;
  if (const auto user = storage::UserStore(db).Find(nft.owner_id)) {
    // This choice keeps e-mail and balance private, as only the owner's own view goes through
    // UserJson. Games are left out even then, so the list is empty there.
    owner = user->id == viewer_id ? UserJson(db, *user, base, false) : PublicUserJson(*user, base);
  }
  Json collection = nullptr;
  if (const auto row = storage::NftStore(db).Collection(nft.collection_id))
    collection = CollectionJson(*row, base);
  return Json{{"id", nft.id},
              {"active", nft.active},
              {"name", nft.name},
              {"slug", nft.slug},
              {"amount", FormatCoins(nft.amount)},
              {"rank", nft.rank},
              {"type", nft.type},
              {"is_listed", nft.is_listed},
              {"image", PictureAddress(base, "nft", nft.id)},
              {"collection_id", nft.collection_id},
              {"attributes", attributes},
              {"owner", owner},
              {"collection", collection}};
}

Json CollectionJson(const storage::CollectionRow& collection, std::string_view base) {
  const std::string logo = PictureAddress(base, "collection", collection.id);
  // A few members have no column of their own: un_generated is fixed at 0, background_img repeats
  // the logo, and a missing floor price is formatted as 0 coins.
  return Json{{"id", collection.id},
              {"name", collection.name},
              {"title", collection.title},
              {"sub_title", collection.sub_title},
              {"description", collection.description},
              {"slug", collection.slug},
              {"launched", collection.launched},
              {"collectibles", collection.collectibles},
              {"un_generated", 0},
              {"listed", collection.listed},
              {"floor_price", FormatCoins(collection.floor_price.value_or(0))},
              {"logo", logo},
              {"background_img", logo},
              {"active", collection.active}};
}

Json GameItemJson(const storage::GameItemRow& item) {
  return Json{{"name", item.name},    {"description", item.description},
              {"id", item.id},        {"amount", FormatCoins(item.amount)},
              {"slug", item.slug},    {"value", item.value},
              {"active", item.active}};
}

}  // namespace backend::answers
