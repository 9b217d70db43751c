/*
 * Tests the skin lists, pictures and game item shop through the HTTP interface. Accounts, skins
 * and coins are set up through the backend's admin side, then the client lists, fetches or buys,
 * and the answers are compared with what was set up. Purchases are also checked against the
 * ledger, because an answer alone does not show how often coins were taken. KeyedPurchaseTest adds
 * a player with a fixed balance for the purchases that carry an idempotency key, including
 * simultaneous ones and one repeated after a restart.
 */
#include "backend_client.h"

#include "services/backend/media/pictures.h"

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

namespace backend_e2e {
namespace {

using CatalogueTest = BackendTest;

// Builds the list request for one owner's unlisted skins in collection 1, highest id first. Pages
// count from 1, so (7, 2, 1) asks for the second newest skin of owner 7. The default size is large
// enough to get a test's skins on one page.
std::string SkinRequest(std::int64_t owner, int page = 1, int size = 1000) {
  return R"({"pageNumber":)" + std::to_string(page) + R"(,"pageSize":)" + std::to_string(size) +
         R"(,"sortField":"id","sortOrder":"desc","filter":{"is_listed":0,"collection_id":1,"owner_id":)" +
         std::to_string(owner) + "}}";
}

// Strips the base from an absolute address, since the client wants only the path: base +
// "/media/a.png" becomes "/media/a.png". The check is an EXPECT because a fatal assertion cannot
// be used in a function that returns a value.
std::string PathOf(const std::string& address, const std::string& base) {
  EXPECT_EQ(address.rfind(base, 0), 0u) << address;
  return address.substr(base.size());
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // The search starts from the beginning after each replacement, so it ends only if `from` is not
  // empty and `to` does not contain it. Replacing "images" by "nonbg" meets both conditions.
  for (std::size_t at; (at = text.find(from)) != std::string::npos;)
    text.replace(at, from.size(), to);
  return text;
}

TEST_F(CatalogueTest, SkinListFiltersByOwnerAndListingNewestFirst) {
  const auto player = NewPlayer();
  const auto other = NewPlayer();
  const auto first = backend_.AddNft(player.id, "#cc3333");
  const auto second = backend_.AddNft(player.id, "#33cc33");
  ASSERT_EQ(backend_.Admin({"nft", "add", std::to_string(player.id), "#3333cc", "--listed"}).exit_code, 0);
  backend_.AddNft(other.id, "#999999");

  const auto answer = client_.Post("/nft/list", SkinRequest(player.id), player.token);
  ASSERT_EQ(answer.status, 200) << answer.text;
  EXPECT_EQ(answer.body["success"], true);
  // Four skins exist, but the listed one and the other player's are filtered out, which leaves
  // two. The sort is descending by id, so the one added second comes first.
  EXPECT_EQ(answer.body["total_count"], 2);
  ASSERT_EQ(answer.body["result"].size(), 2u);
  EXPECT_EQ(answer.body["result"][0]["id"], second);
  EXPECT_EQ(answer.body["result"][1]["id"], first);
  const Json& nft = answer.body["result"][0];
  EXPECT_EQ(nft["owner"]["id"], player.id);
  EXPECT_EQ(nft["collection"]["id"], 1);
  EXPECT_EQ(nft["is_listed"], false);
  EXPECT_TRUE(nft["amount"].is_string());
  EXPECT_TRUE(nft["attributes"].is_array());
}

TEST_F(CatalogueTest, AnotherPlayersCollectiblesShowOnlyTheOwnersPublicMembers) {
  const auto owner = NewPlayer("250");
  ASSERT_EQ(backend_
                .Admin({"user", "add", "--email", "ada@example.com", "--username", "ada", "--first-name",
                        "Ada", "--last-name", "Byron"})
                .exit_code,
            0);
  // The id is not read from the command's output: ids are handed out in sequence, so no other
  // account may be created between the owner's and this one.
  const std::int64_t ada = owner.id + 1;
  backend_.AddCoins(ada, "75");
  backend_.AddNft(ada, "#cc3333");
  const auto seen = client_.Post("/nft/list", SkinRequest(ada), owner.token);
  ASSERT_EQ(seen.status, 200) << seen.text;
  ASSERT_EQ(seen.body["result"].size(), 1u);
  const std::string base = backend_.BaseUrl();
  // The whole object is compared, so an additional member in the public view fails the test just
  // as a missing one does. With ordered_json the order of the members counts too.
  EXPECT_EQ(seen.body["result"][0]["owner"],
            (Json{{"id", ada},
                  {"username", "ada"},
                  {"full_name", "Ada Byron"},
                  {"image", base + "/media/images/avatar/" + std::to_string(ada) + ".png"}}));
  EXPECT_EQ(seen.text.find("ada@example.com"), std::string::npos);
  // The search covers the complete answer, not only the owner object. The quotes are part of the
  // pattern because a bare 75 could turn up inside some other number.
  EXPECT_EQ(seen.text.find("\"75\""), std::string::npos);

  // The owner still sees their own record whole.
  const auto own = client_.Post("/nft/list", SkinRequest(ada), backend_.Token(ada));
  ASSERT_EQ(own.status, 200) << own.text;
  const Json& self = own.body["result"][0]["owner"];
  EXPECT_EQ(self["email"], "ada@example.com");
  EXPECT_EQ(self["coin"], "75");
  EXPECT_FALSE(self["unique_id"].get<std::string>().empty());
  EXPECT_TRUE(self["roles"].is_array());
}

TEST_F(CatalogueTest, PagesKeepTheTotalCount) {
  const auto player = NewPlayer();
  std::vector<std::int64_t> ids;
  for (const char* colour : {"#111111", "#222222", "#333333"})
    ids.push_back(backend_.AddNft(player.id, colour));
  const auto page2 = client_.Post("/nft/list", SkinRequest(player.id, 2, 1), player.token);
  ASSERT_EQ(page2.status, 200) << page2.text;
  EXPECT_EQ(page2.body["total_count"], 3);
  ASSERT_EQ(page2.body["result"].size(), 1u);
  // Newest first with one skin per page, page 1 holds ids[2], page 2 ids[1] and page 3 ids[0].
  // Page 4 below is therefore the first one past the end, and it is empty but keeps the total.
  EXPECT_EQ(page2.body["result"][0]["id"], ids[1]);
  const auto beyond = client_.Post("/nft/list", SkinRequest(player.id, 4, 1), player.token);
  EXPECT_EQ(beyond.body["total_count"], 3);
  EXPECT_TRUE(beyond.body["result"].empty());
}

TEST_F(CatalogueTest, PictureAddressesServeBothVariants) {
  const auto player = NewPlayer();
  backend_.AddNft(player.id, "#3366cc");
  const auto list = client_.Post("/nft/list", SkinRequest(player.id), player.token);
  const std::string image = list.body["result"][0]["image"];
  // The second address is made by replacing this word. Without it both requests would fetch the
  // same picture.
  ASSERT_NE(image.find("images"), std::string::npos);
  const std::string base = backend_.BaseUrl();
  // Pictures are fetched with a plain GET, no token.
  const auto with_background = client_.Get(PathOf(image, base));
  const auto background_free = client_.Get(PathOf(Replace(image, "images", "nonbg"), base));
  ASSERT_EQ(with_background.status, 200);
  ASSERT_EQ(background_free.status, 200);
  EXPECT_EQ(background_free.content_type, "image/png");
  // The expected pictures are drawn in the test itself with the service's own drawing code, so the
  // comparison is byte for byte.
  const auto drawn = backend::media::DrawSkin(*backend::media::ParseColour("#3366cc"));
  EXPECT_EQ(with_background.text, drawn.with_background);
  EXPECT_EQ(background_free.text, drawn.background_free);
  EXPECT_EQ(client_.Get("/media/nonbg/nft/999.png").status, 404);
  // The profile picture and the collection logo resolve too.
  const std::string avatar = client_.Profile(player.token).body["user"]["image"];
  EXPECT_EQ(client_.Get(PathOf(avatar, base)).status, 200);
  EXPECT_EQ(client_.Get(PathOf(list.body["result"][0]["collection"]["logo"], base)).status, 200);
}

TEST_F(CatalogueTest, APictureFileIsServedAsGiven) {
  const auto player = NewPlayer();
  test_support::TempFolder folder;
  const auto file = folder.Path() / "skin.png";
  const std::string bytes = backend::media::DrawAvatar(77);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // skin that refers to it is added. Binary mode keeps the bytes unchanged.
  std::ofstream(file, std::ios::binary) << bytes;
  const auto id = backend_.AddNft(player.id, file.string());
  EXPECT_EQ(client_.Get("/media/images/nft/" + std::to_string(id) + ".png").text, bytes);
  // A supplied file has no separate version without background, so both addresses return the same
  // bytes.
  EXPECT_EQ(client_.Get("/media/nonbg/nft/" + std::to_string(id) + ".png").text, bytes);
}

TEST_F(CatalogueTest, MalformedListRequestsAreRefusedWithJson) {
  const auto player = NewPlayer();
  // Covers a page below 1, a page size above the limit, an unknown sort field, an unknown filter,
  // JSON that is not an object, and text that is not JSON.
  for (const char* body :
       {R"({"pageNumber":0,"pageSize":10})", R"({"pageSize":5000})", R"({"sortField":"id; DROP TABLE nfts"})",
        R"({"filter":{"secret":1}})", "[]", "nope"}) {
    const auto answer = client_.Post("/nft/list", body, player.token);
    EXPECT_EQ(answer.status, 400) << body;
    EXPECT_EQ(answer.body["success"], false) << body;
  }
  // An ordinary request still works afterwards, so the refused ones left the table and the service
  // usable.
  EXPECT_EQ(client_.Post("/nft/list", SkinRequest(player.id), player.token).status, 200);
}

TEST_F(CatalogueTest, GameItemsCanBeListedFoundAndBought) {
  const auto player = NewPlayer();
  const auto list = client_.Post(
      "/game_item",
      R"({"pageNumber":1,"pageSize":10,"sortField":"id","sortOrder":"asc","filter":{"active":true}})",
      player.token);
  ASSERT_EQ(list.status, 200) << list.text;
  EXPECT_EQ(list.body["total_count"], 4);
  const Json item = list.body["result"][0];
  std::vector<std::string> names;
  // ordered_json keeps the members in the order they were received, so this checks their order as
  // well as their names.
  for (const auto& [name, value] : item.items())
    names.push_back(name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"name", "description", "id", "amount", "slug", "value", "active"}));
  const std::string id = std::to_string(item["id"].get<int>());
  const std::string price = item["amount"];

  const auto found = client_.Get("/game_item/" + id, player.token);
  ASSERT_EQ(found.status, 200);
  EXPECT_EQ(found.body["result"], item);

  EXPECT_EQ(client_.Get("/game_item/buy/" + id, player.token).status, 422);  // no coins yet
  // Exactly the price is credited, so the purchase must bring the balance to 0. The ledger then
  // holds the price and its negative, and no trace of the attempt refused with 422.
  backend_.AddCoins(player.id, price);
  const auto bought = client_.Get("/game_item/buy/" + id, player.token);
  ASSERT_EQ(bought.status, 200) << bought.text;
  EXPECT_EQ(bought.body["success"], true);
  EXPECT_EQ(client_.Profile(player.token).body["user"]["coin"], "0");
  EXPECT_EQ(backend_.Ledger(player.id), (std::vector<std::string>{price, "-" + price}));

  EXPECT_EQ(client_.Get("/game_item/999", player.token).status, 404);
  EXPECT_EQ(client_.Get("/game_item/buy/999", player.token).status, 404);
  // The one inactive item is shown but not sold.
  const auto inactive = client_.Post("/game_item", R"({"filter":{"active":false}})", player.token);
  ASSERT_EQ(inactive.body["total_count"], 1);
  // The player has coins again, and the expected 409 differs from the 422 given for a missing
  // balance, so the refusal is tied to the item being inactive.
  backend_.AddCoins(player.id, "100");
  const auto refused = client_.Get(
      "/game_item/buy/" + std::to_string(inactive.body["result"][0]["id"].get<int>()), player.token);
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.body["success"], false);
}

class KeyedPurchaseTest : public BackendTest {
 protected:
  Answer Buy(int item, const std::string& key) {
    return client_.Get("/game_item/buy/" + std::to_string(item), key, player_.token);
  }
  // The initializer calls the backend, which works because the base class and its service are
  // constructed before this member.
  Player player_ = NewPlayer("40");  // two Clone Boosters (item 2, 15 coins each) and 10 over
};

TEST_F(KeyedPurchaseTest, ARepeatWithItsKeyGetsTheFirstOutcomeAndPaysOnce) {
  const auto first = Buy(2, "k-1");
  ASSERT_EQ(first.status, 200) << first.text;
  for (int repeat = 0; repeat < 3; ++repeat) {
    const auto again = Buy(2, "k-1");
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.text, first.text);
  }
  EXPECT_EQ(Buy(2, "k-2").status, 200);  // another key is another purchase
  // The balance went from 40 to 25 with k-1 and to 10 with k-2, while the three repeats cost
  // nothing. Ten coins do not cover another 15.
  const auto broke = Buy(2, "k-3");
  EXPECT_EQ(broke.status, 422);
  backend_.AddCoins(player_.id, "100");
  // A refusal is an outcome too: its repeat is refused the same way, though the coins are there now.
  const auto broke_again = Buy(2, "k-3");
  EXPECT_EQ(broke_again.status, 422);
  EXPECT_EQ(broke_again.text, broke.text);
  EXPECT_EQ(backend_.Ledger(player_.id), (std::vector<std::string>{"40", "-15", "-15", "100"}));

  struct Case {
    const char* what;
    int item;
    std::string key;
    int status;
  };
  // Reusing a key for a different item is answered 422, while a key that is malformed in itself
  // gets 400. None of these may add to the four ledger entries so far.
  const Case refusals[] = {
      {"a key used for another item", 3, "k-1", 422},
      {"an empty key", 2, "", 400},
      {"a key with a space", 2, "a b", 400},
      {"an overlong key", 2, std::string(129, 'k'), 400},
  };
  for (const auto& c : refusals) {
    const auto answer = Buy(c.item, c.key);
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.text;
    EXPECT_EQ(answer.body.value("success", true), false) << c.what;
  }
  EXPECT_EQ(backend_.Ledger(player_.id).size(), 4u);
  // Without a key every request is a purchase, as older clients expect.
  EXPECT_EQ(client_.Get("/game_item/buy/2", player_.token).status, 200);
  // Two identical requests without a key add two entries, from four to six; the balance of 110
  // covers both.
  EXPECT_EQ(client_.Get("/game_item/buy/2", player_.token).status, 200);
  EXPECT_EQ(backend_.Ledger(player_.id).size(), 6u);
}

TEST_F(KeyedPurchaseTest, SimultaneousRepeatsAndARepeatAfterARestartPayOnce) {
  constexpr int kRacers = 8;
  std::atomic<int> bought{0};
  std::vector<std::thread> racers;
  for (int i = 0; i < kRacers; ++i) {
    racers.emplace_back([&] {
      // Each thread has its own client, so the requests can reach the service at the same time
      // instead of queueing behind one connection.
      BackendClient own(backend_);
      if (own.Get("/game_item/buy/2", "race-key", player_.token).status == 200) ++bought;
    });
  }
  for (auto& racer : racers)
    racer.join();
  // Each racer is told the purchase succeeded, yet the ledger below shows a single booking of 15.
  EXPECT_EQ(bought.load(), kRacers);
  EXPECT_EQ(backend_.Ledger(player_.id), (std::vector<std::string>{"40", "-15"}));

  const auto first = Buy(1, "before-restart");
  EXPECT_EQ(first.status, 200) << first.text;
  // The first process is stopped before a second one opens the same database. The repeat then has
  // to be recognised from what was stored, not from memory.
  backend_.Stop();
  test_support::BackendProcess again({.db = backend_.Db()});
  const auto repeat = BackendClient(again).Get("/game_item/buy/1", "before-restart", player_.token);
  EXPECT_EQ(repeat.status, 200);
  EXPECT_EQ(repeat.text, first.text);
  // From the 25 coins left after the race, item 1 took 20 once; the repeat after the restart added
  // nothing.
  EXPECT_EQ(again.Ledger(player_.id), (std::vector<std::string>{"40", "-15", "-20"}));
}

TEST_F(CatalogueTest, ServerErrorsCarryJsonBodies) {
  const auto player = NewPlayer();
  const auto unknown = client_.Get("/no/such/path", player.token);
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.body["success"], false);
  // One byte more than 1 MiB. The expected 413 shows the body is turned away for its size, not
  // with the 400 that unparsable text gets.
  const auto huge = client_.Post("/nft/list", std::string((1 << 20) + 1, ' '), player.token);
  EXPECT_EQ(huge.status, 413);
  EXPECT_EQ(huge.body["success"], false);
}

}  // namespace
}  // namespace backend_e2e
