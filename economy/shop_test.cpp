// Boost icons, the boost shop, the life shop, the gem shop, the rewarded-video button and the
// shop panels' controller.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "board/square.h"
#include "common/gam_state.h"
#include "economy/ads/advertisement_service.h"
#include "economy/boost_icon.h"
#include "economy/boost_offer.h"
#include "economy/boost_shop.h"
#include "economy/game_shop_catalogue.h"
#include "economy/init_script.h"
#include "economy/life_shop.h"
#include "economy/shop_handlers.h"
#include "economy/testing/economy_fixture.h"
#include "engine/core/application.h"
#include "engine/core/settings.h"
#include "engine/graphics/button.h"
#include "engine/graphics/image.h"
#include "engine/graphics/text.h"
#include "level/level_manager.h"
#include "session/offline_session.h"
#include "ui/notice.h"

namespace prismdrop {

namespace {

constexpr const char* kMenuPlayIcons = "CanvasGlobal/MenuPlay/Image/";

class ShopTest : public EconomyServerTest {
 protected:
  // The game with the level popup open, at the given level status.
  void LoadWithLevelPopup(GameState status = GameState::Map) {
    LoadGame();
    Object("CanvasGlobal/MenuPlay")->SetActive(true);
    LevelManager::THIS->GameStatus = status;
    RunFrames(1);
  }

  BoostIcon& Icon(const std::string& path) {
    engine::GameObject* obj = Object(path);
    return *obj->GetComponent<BoostIcon>();
  }
  static BoostShop& Shop() {
    return *engine::GameObject::Find("CanvasGlobal/BoostShop")->GetComponent<BoostShop>();
  }
  std::string TextAt(const std::string& path) {
    engine::GameObject* obj = Object(path);
    return obj ? obj->GetComponent<engine::Text>()->text : std::string();
  }
  void SetTextAt(const std::string& path, const std::string& value) {
    Object(path)->GetComponent<engine::Text>()->text = value;
  }
  // Presses the button at `path` and handles the answers of the calls the press made.
  void Press(const std::string& path) {
    Object(path)->GetComponent<engine::Button>()->Press();
    AnswerCalls();
  }
  // Gems and their shown mirror.
  void SetGems(uint32_t gems) {
    GamState::G_Gems = gems;
    RunFrames(1);
  }

  // The in-level boost the level engine holds armed.
  static BoostIcon* Armed() {
    return dynamic_cast<BoostIcon*>(LevelManager::THIS->activatedBoost());
  }
};

struct PreLevelKind {
  const char* icon;
  BoostType type;
  uint32_t* counter;
  int LevelManager::*chosen;
  int piecesWhenChosen;
};
const PreLevelKind kPreLevelKinds[] = {
    {"Boost1", BoostType::Colorful_bomb, &GamState::Item_ColorfulBomb,
     &LevelManager::BoostColorfullBomb, 1},
    {"Boost2", BoostType::Stripes, &GamState::Item_Stripes, &LevelManager::BoostStriped, 5},
    {"Boost3", BoostType::Packages, &GamState::Item_Packages, &LevelManager::BoostPackage, 5},
};

}  // namespace

// ---- Boost icons ---------------------------------------------------------------------------

TEST_F(ShopTest, APreLevelIconAtZeroShowsThePlusAndOpensTheShopOnItsKind) {
  LoadWithLevelPopup();
  for (const PreLevelKind& kind : kPreLevelKinds) {
    SCOPED_TRACE(kind.icon);
    const std::string icon = std::string(kMenuPlayIcons) + kind.icon;
    EXPECT_EQ(TextAt(icon + "/Indicator/Image/Count/Label"), "0");
    EXPECT_TRUE(IsShown(icon + "/Indicator/Plus"));

    TakePlayedSounds();
    Icon(icon).ActivateBoost();
    // The tap's click, then the panel's opening swish.
    EXPECT_EQ(TakePlayedSounds(), (std::vector<std::string>{"click", "swish0"}));
    ASSERT_TRUE(IsShown("CanvasGlobal/BoostShop"));
    EXPECT_EQ(Shop().boostType, kind.type);
    const BoostProduct& product = *Shop().Product(kind.type);
    EXPECT_EQ(Shop().icon->sprite.path, product.icon.path);
    EXPECT_EQ(TextAt("CanvasGlobal/BoostShop/Image/Description"), product.description);
    for (int i = 0; i < 3; ++i) {
      const std::string offer = "CanvasGlobal/BoostShop/Image/BuyBoost" + std::to_string(i + 1);
      EXPECT_EQ(TextAt(offer + "/Count"), "x" + std::to_string(product.count[size_t(i)]));
      EXPECT_EQ(TextAt(offer + "/Price"), std::to_string(product.GemPrices[size_t(i)]));
    }
    EXPECT_EQ(LevelManager::THIS.get()->*kind.chosen, 0);
    Object("CanvasGlobal/BoostShop")->SetActive(false);
  }
}

TEST_F(ShopTest, APreLevelIconWithBoostsIsChosenAndUnchosen) {
  LoadWithLevelPopup();
  for (const PreLevelKind& kind : kPreLevelKinds) {
    SCOPED_TRACE(kind.icon);
    const std::string icon = std::string(kMenuPlayIcons) + kind.icon;
    *kind.counter = 2;
    RunFrames(1);
    EXPECT_EQ(TextAt(icon + "/Indicator/Image/Count/Label"), "2");
    EXPECT_FALSE(IsShown(icon + "/Indicator/Plus"));

    Icon(icon).ActivateBoost();
    EXPECT_TRUE(Icon(icon).check);
    EXPECT_EQ(LevelManager::THIS.get()->*kind.chosen, kind.piecesWhenChosen);
    EXPECT_TRUE(IsShown(icon + "/Indicator/Image/Check"));
    EXPECT_FALSE(IsShown(icon + "/Indicator/Image/Count"));
    EXPECT_FALSE(IsShown("CanvasGlobal/BoostShop"));

    Icon(icon).ActivateBoost();
    EXPECT_FALSE(Icon(icon).check);
    EXPECT_EQ(LevelManager::THIS.get()->*kind.chosen, 0);
    EXPECT_FALSE(IsShown(icon + "/Indicator/Image/Check"));
    EXPECT_TRUE(IsShown(icon + "/Indicator/Image/Count"));
    EXPECT_EQ(*kind.counter, 2u);  // choosing spends nothing; the level start does
  }
}

TEST_F(ShopTest, OpeningTheLevelPopupStartsWithNoBoostChosen) {
  LoadWithLevelPopup();
  GamState::Item_Stripes = 1;
  GamState::Item_Packages = 1;
  RunFrames(1);
  for (const char* name : {"Boost2", "Boost3"})
    Icon(std::string(kMenuPlayIcons) + name).ActivateBoost();
  ASSERT_EQ(LevelManager::THIS->BoostStriped, 5);

  for (const char* name : {"Boost1", "Boost2", "Boost3"}) {
    Icon(std::string(kMenuPlayIcons) + name).InitBoost();
  }
  EXPECT_EQ(LevelManager::THIS->BoostStriped + LevelManager::THIS->BoostPackage +
                LevelManager::THIS->BoostColorfullBomb,
            0);
  for (const char* name : {"Boost2", "Boost3"}) {
    const std::string icon = std::string(kMenuPlayIcons) + name;
    EXPECT_FALSE(Icon(icon).check);
    EXPECT_FALSE(IsShown(icon + "/Indicator/Image/Check"));
    EXPECT_TRUE(IsShown(icon + "/Indicator/Image/Count"));
  }
}

TEST_F(ShopTest, AChosenMarkIsHiddenWhenTheIconShowsOnTheMap) {
  LoadWithLevelPopup();
  const std::string icon = std::string(kMenuPlayIcons) + "Boost1";
  Object(icon + "/Indicator/Image/Check")->SetActive(true);
  Object("CanvasGlobal/MenuPlay")->SetActive(false);
  Object("CanvasGlobal/MenuPlay")->SetActive(true);
  EXPECT_FALSE(IsShown(icon + "/Indicator/Image/Check"));
}

TEST_F(ShopTest, AnInLevelIconArmsAndATapOnTheArmedIconDisarmsItWithoutUsingIt) {
  LoadWithLevelPopup(GameState::Playing);
  BoostIcon& hand = Icon("Level/Hand");
  hand.ActivateBoost();
  EXPECT_EQ(Armed(), &hand);
  hand.ActivateBoost();
  EXPECT_EQ(Armed(), nullptr);
  EXPECT_EQ(Uploads(), 0u);  // disarming by tap uses nothing

  // Not while the board blocks dragging.
  LevelManager::THIS->DragBlocked(true);
  hand.ActivateBoost();
  EXPECT_EQ(Armed(), nullptr);
}

TEST_F(ShopTest, IconsDoNothingWhileTheLevelIsBeingPrepared) {
  GamState::Item_ColorfulBomb = 2;
  for (GameState status : {GameState::PrepareGame, GameState::WaitForPopup}) {
    SCOPED_TRACE(static_cast<int>(status));
    LoadWithLevelPopup(status);
    Icon(std::string(kMenuPlayIcons) + "Boost1").ActivateBoost();
    Icon(std::string(kMenuPlayIcons) + "Boost2").ActivateBoost();  // at 0: no shop either
    Icon("Level/Hand").ActivateBoost();
    EXPECT_FALSE(Icon(std::string(kMenuPlayIcons) + "Boost1").check);
    EXPECT_EQ(LevelManager::THIS->BoostColorfullBomb, 0);
    EXPECT_FALSE(IsShown("CanvasGlobal/BoostShop"));
    EXPECT_EQ(Armed(), nullptr);
  }
}

TEST_F(ShopTest, ALockedIconDoesNothingUntilUnlocked) {
  LoadWithLevelPopup();
  GamState::Item_Stripes = 1;
  RunFrames(1);
  BoostIcon& icon = Icon(std::string(kMenuPlayIcons) + "Boost2");
  icon.LockBoost();
  EXPECT_TRUE(icon.IsLocked());
  EXPECT_FALSE(IsShown(std::string(kMenuPlayIcons) + "Boost2/Indicator"));
  icon.ActivateBoost();
  EXPECT_FALSE(icon.check);

  icon.UnLockBoost();
  EXPECT_TRUE(IsShown(std::string(kMenuPlayIcons) + "Boost2/Indicator"));
  icon.ActivateBoost();
  EXPECT_TRUE(icon.check);
}

TEST_F(ShopTest, ACountLabelThatIsNoNumberCountsAsZeroAndIsLoggedOnce) {
  LoadWithLevelPopup(GameState::Playing);
  SetTextAt("Level/Hand/Indicator/Image/Count", "one");
  RunFrames(3);
  EXPECT_EQ(Icon("Level/Hand").BoostCount(), 0);
  EXPECT_EQ(log().Count("count label \"one\" is not a decimal number"), 1);
}

// ---- Boost shop ----------------------------------------------------------------------------

TEST_F(ShopTest, BuyingAnOfferWithExactlyItsPriceDeliversItAndClosesTheShop) {
  LoadWithLevelPopup();
  SetGems(150);
  Shop().SetBoost(BoostType::Stripes);
  // What the offer shows is what is bought.
  SetTextAt("CanvasGlobal/BoostShop/Image/BuyBoost2/Count", "x3");
  SetTextAt("CanvasGlobal/BoostShop/Image/BuyBoost2/Price", "150");
  TakePlayedSounds();
  Press("CanvasGlobal/BoostShop/Image/BuyBoost2");

  EXPECT_EQ(GamState::Item_Stripes, 3u);
  EXPECT_EQ(GamState::G_Gems, 0u);
  EXPECT_FALSE(IsShown("CanvasGlobal/BoostShop"));
  ASSERT_EQ(Uploads(), 1u);
  EXPECT_EQ(LastUpload().item_b(), 3u);
  EXPECT_EQ(LastUpload().coin_a(), 0u);
  const std::vector<std::string> sounds = TakePlayedSounds();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "cash"), 1);
}

TEST_F(ShopTest, TooFewGemsOpenTheGemShopAndBuyNothing) {
  LoadWithLevelPopup();
  SetGems(24);
  Shop().SetBoost(BoostType::Colorful_bomb);
  Press("CanvasGlobal/BoostShop/Image/BuyBoost1");  // 1 for 25

  EXPECT_TRUE(IsShown("CanvasGlobal/GemsShop"));
  EXPECT_TRUE(IsShown("CanvasGlobal/BoostShop"));
  EXPECT_EQ(GamState::Item_ColorfulBomb, 0u);
  EXPECT_EQ(GamState::G_Gems, 24u);
  EXPECT_EQ(Uploads(), 0u);
}

// Only the three pre-level kinds are counted, so an offer of any other kind would take the
// player's tap, close as if sold and deliver nothing. The shop does not open on such a kind, and
// a purchase of one is neither charged nor closed.
// The boost shop sells only the counted kinds: an in-level icon holding none offers its own boost
// instead (below), and the shop opened on an in-level kind sells nothing.
TEST_F(ShopTest, KindsNobodyCountsAreNotSold) {
  LoadWithLevelPopup(GameState::Playing);
  SetGems(500);
  Icon("Level/Bomb").ActivateBoost();  // its label shows 0
  EXPECT_FALSE(IsShown("CanvasGlobal/BoostShop"));
  EXPECT_TRUE(IsShown("CanvasGlobal/BoostOffer"));
  EXPECT_EQ(Armed(), nullptr);
  Object("CanvasGlobal/BoostOffer")->SetActive(false);
  Shop().SetBoost(BoostType::Bomb);
  EXPECT_FALSE(IsShown("CanvasGlobal/BoostShop"));
  EXPECT_TRUE(log().Contains("the boost shop sells no Bomb boosts"));

  Object("CanvasGlobal/BoostShop")->SetActive(true);
  Shop().boostType = BoostType::Hand;
  TakePlayedSounds();
  Press("CanvasGlobal/BoostShop/Image/BuyBoost1");
  EXPECT_TRUE(IsShown("CanvasGlobal/BoostShop"));
  EXPECT_EQ(GamState::G_Gems, 500u);
  EXPECT_EQ(Uploads(), 0u);
  EXPECT_EQ(TakePlayedSounds(), std::vector<std::string>{"click"});
}

TEST_F(ShopTest, EveryShippedProductOffersThreeSizesThatGetCheaperPerBoost) {
  LoadGame();
  for (BoostType type : {BoostType::Colorful_bomb, BoostType::Stripes, BoostType::Packages}) {
    SCOPED_TRACE(std::string(BoostTypeName(type)));
    const BoostProduct* product = Shop().Product(type);
    ASSERT_TRUE(product && product->HasOffers());
    EXPECT_FALSE(product->description.empty());
    EXPECT_FALSE(product->icon.path.empty());
    for (size_t i = 0; i < 3; ++i) EXPECT_GT(product->count[i], 0);
    for (size_t i = 1; i < 3; ++i) {
      EXPECT_GT(product->count[i], product->count[i - 1]);
      EXPECT_LT(product->GemPrices[i] * product->count[i - 1],
                product->GemPrices[i - 1] * product->count[i]);
    }
  }
  for (BoostType type : {BoostType::ExtraMoves, BoostType::ExtraTime, BoostType::Bomb,
                         BoostType::Hand, BoostType::Random_color}) {
    const BoostProduct* product = Shop().Product(type);
    EXPECT_TRUE(!product || !product->HasOffers()) << BoostTypeName(type);
  }
}

// The shops ask what the shop catalogue says, the file the server prices purchases by.
TEST_F(ShopTest, TheShopsShowTheShopCataloguesPrices) {
  LoadGame();
  const ShopCatalogue* catalogue = GameShopCatalogue();
  ASSERT_NE(catalogue, nullptr);
  for (BoostType type : {BoostType::Colorful_bomb, BoostType::Stripes, BoostType::Packages}) {
    SCOPED_TRACE(std::string(BoostTypeName(type)));
    const BoostProduct* product = Shop().Product(type);
    ASSERT_TRUE(product);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(product->count[i], static_cast<int>(catalogue->Offers(type)->at(i).count));
      EXPECT_EQ(product->GemPrices[i], static_cast<int>(catalogue->Offers(type)->at(i).price));
    }
  }
  EXPECT_EQ(GamState::LifePize, static_cast<int>(catalogue->life_refill));
  EXPECT_EQ(Object("CanvasGlobal/LiveShop")->GetComponent<LifeShop>()->CostIfRefill,
            static_cast<int>(catalogue->life_refill));
}

// ---- Life shop and gem shop ----------------------------------------------------------------

TEST_F(ShopTest, ALifeRefillCostsTwelveGemsAndNeedsThemAll) {
  LoadGame();
  InitScript::lifes(1);
  Object("CanvasGlobal/LiveShop")->SetActive(true);
  EXPECT_EQ(TextAt("CanvasGlobal/LiveShop/Image/BuyLife/Price"), "12");

  SetGems(11);
  Press("CanvasGlobal/LiveShop/Image/BuyLife");
  EXPECT_EQ(InitScript::lifes(), 1);
  EXPECT_EQ(GamState::G_Gems, 11u);
  EXPECT_TRUE(IsShown("CanvasGlobal/LiveShop"));
  EXPECT_EQ(Uploads(), 0u);

  SetGems(12);
  Press("CanvasGlobal/LiveShop/Image/BuyLife");
  EXPECT_EQ(InitScript::lifes(), 5);
  EXPECT_EQ(GamState::G_Gems, 0u);
  EXPECT_FALSE(IsShown("CanvasGlobal/LiveShop"));
  EXPECT_EQ(Uploads(), 1u);
}

TEST_F(ShopTest, TheLifeShopOpensOnlyWithLivesMissing) {
  LoadGame();
  EconomyPopup& handlers = *Object("CanvasGlobal/LiveShop")->GetComponent<EconomyPopup>();
  handlers.BuyLifeShop();
  EXPECT_FALSE(IsShown("CanvasGlobal/LiveShop"));
  InitScript::lifes(4);
  handlers.BuyLifeShop();
  EXPECT_TRUE(IsShown("CanvasGlobal/LiveShop"));
}

// The gem shop has no store behind it: it says how gems are earned and none of its buttons
// changes the wallet, uploads or reaches the advertisement service.
TEST_F(ShopTest, TheGemShopExplainsHowGemsAreEarnedAndSellsNothing) {
  LoadGame();
  SetGems(7);
  Object("CanvasGlobal/GemsShop")->SetActive(true);
  EXPECT_NE(TextAt("CanvasGlobal/GemsShop/Image/Info").find("missions"), std::string::npos);

  std::vector<engine::Button*> buttons;
  for (engine::Button* button :
       Object("CanvasGlobal/GemsShop")->GetComponentsInChildren<engine::Button>()) {
    buttons.push_back(button);
  }
  ASSERT_FALSE(buttons.empty());
  for (engine::Button* button : buttons) {
    Object("CanvasGlobal/GemsShop")->SetActive(true);
    button->Press();
  }
  EXPECT_FALSE(IsShown("CanvasGlobal/GemsShop"));
  EXPECT_EQ(GamState::G_Gems, 7u);
  EXPECT_EQ(Uploads(), 0u);
  EXPECT_EQ(AdvertisementService::requestCount(), 0);
}

// ---- Panels --------------------------------------------------------------------------------

TEST_F(ShopTest, ClosingAPanelReturnsAMenuToIdle) {
  LoadGame();
  GamState::setState(GamState::StateNumber("S_MENU"));
  Object("CanvasGlobal/LiveShop")->SetActive(true);
  Press("CanvasGlobal/LiveShop/Image/Close");
  EXPECT_FALSE(IsShown("CanvasGlobal/LiveShop"));
  EXPECT_EQ(GamState::getState(), GamState::StateNumber("S_IDLE"));

  // A panel closed during a level leaves the level's state alone; the back key closes too.
  GamState::setState(GamState::StateNumber("S_GAME"));
  Object("CanvasGlobal/BoostShop")->SetActive(true);
  world().PressKey(engine::KeyCode::Escape);
  EXPECT_FALSE(IsShown("CanvasGlobal/BoostShop"));
  EXPECT_EQ(GamState::getState(), GamState::StateNumber("S_GAME"));
}

TEST_F(ShopTest, TheRatePromptOpensTheRatePageAndRemembersTheRating) {
  std::vector<std::string> opened;
  engine::Application::SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  InitScript& wallet = LoadGame(R"(, "RateURL": "https://example.org/rate")");
  wallet.ShowRate();
  Press("CanvasGlobal/Rate/Image/Rate");
  engine::Application::SetUrlOpener(nullptr);
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/rate"});
  EXPECT_EQ(engine::Settings::GetInt("Rated"), 1);
  EXPECT_FALSE(wallet.rate->activeSelf());
}

TEST_F(ShopTest, WithoutARatePageTheRatingIsNotRemembered) {
  InitScript& wallet = LoadGame();  // no RateURL
  wallet.ShowRate();
  Press("CanvasGlobal/Rate/Image/Rate");
  EXPECT_FALSE(engine::Settings::HasKey("Rated"));
  EXPECT_FALSE(wallet.rate->activeSelf());
}

// ---- Rewarded-video button -----------------------------------------------------------------

TEST_F(ShopTest, TheRewardedButtonHidesOnceItsKindReachedTheLimit) {
  LoadGame(R"(, "dailyRewardedFrequency": 1)", R"(, {"name": "Video", "components": [
      {"type": "RewardedButton", "rewardType": "GetGems"}]})");
  engine::GameObject& video = *Object("Video");
  RewardedButton& button = *video.GetComponent<RewardedButton>();
  EXPECT_FALSE(button.typeSet);
  button.SetEnabled();  // counts as one shown: the limit of 1 is now reached
  EXPECT_TRUE(button.typeSet);
  EXPECT_TRUE(video.activeSelf());
  video.SetActive(false);
  video.SetActive(true);  // becoming active checks again
  EXPECT_FALSE(video.activeSelf());
  EXPECT_EQ(AdvertisementService::requestCount(), 0);
}

// ---- In-level boosts bought at the moment of use -------------------------------------------

// An in-level icon holding none shows its price; a tap opens the offer, which pauses the level;
// buying charges the catalogue's price once the server has it, closes the offer, resumes the
// level and arms the boost, which the icon holds until it is used.
TEST_F(ShopTest, BuyingAnInLevelBoostChargesItsPriceAndArmsItAtOnce) {
  LoadWithLevelPopup(GameState::Playing);
  SetGems(30);
  const int price = *InLevelBoostPrice(BoostType::Bomb);
  EXPECT_TRUE(IsShown("Level/Bomb/Price"));
  EXPECT_EQ(TextAt("Level/Bomb/Price/Amount"), std::to_string(price));

  Icon("Level/Bomb").ActivateBoost();
  ASSERT_TRUE(IsShown("CanvasGlobal/BoostOffer"));
  EXPECT_EQ(TextAt("CanvasGlobal/BoostOffer/Image/Words"), "Bomb — blow up one piece.");
  EXPECT_EQ(TextAt("CanvasGlobal/BoostOffer/Image/Buy/Price"), std::to_string(price));
  EXPECT_EQ(LevelManager::THIS->gameStatus(), GameState::Pause);
  EXPECT_EQ(Uploads(), 0u);

  Press("CanvasGlobal/BoostOffer/Image/Buy");
  EXPECT_EQ(GamState::G_Gems, 30u - static_cast<uint32_t>(price));
  ASSERT_EQ(Uploads(), 1u);
  EXPECT_EQ(LastUpload().coin_a(), 30u - static_cast<uint32_t>(price));
  EXPECT_FALSE(IsShown("CanvasGlobal/BoostOffer"));
  EXPECT_EQ(LevelManager::THIS->gameStatus(), GameState::Playing);
  EXPECT_EQ(Armed(), &Icon("Level/Bomb"));
  EXPECT_EQ(Icon("Level/Bomb").BoostCount(), 1);
  RunFrames(1);
  EXPECT_FALSE(IsShown("Level/Bomb/Price"));

  LevelManager::THIS->ActivatedBoost(BoostType::None);  // the bomb went off
  EXPECT_EQ(Icon("Level/Bomb").BoostCount(), 0);
  RunFrames(1);
  EXPECT_TRUE(IsShown("Level/Bomb/Price"));
}

// A purchase that does not go through arms nothing: the server unreachable (nothing charged) or
// refusing (the session shows its record); the offer stays open with the notice.
TEST_F(ShopTest, AnInLevelPurchaseThatFailsArmsNothing) {
  struct Case {
    const char* name;
    bool reachable;
    uint32_t gemsAfter;
    const char* notice;
  };
  const Case cases[] = {{"unreachable", false, 30, kNothingChargedNotice},
                        {"refused", true, 7, kPurchaseRefusedNotice}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadWithLevelPopup(GameState::Playing);
    SetGems(30);
    if (c.reachable) {
      server().UpdateUserData.handler = [](const User::UpdateUserDataReq&,
                                           User::UpdateUserDataReply* reply) {
        reply->set_success(false);
        reply->set_coin_a(7);
      };
    } else {
      server().UpdateUserData.status = grpc::Status(grpc::StatusCode::UNAVAILABLE, "outage");
    }
    Icon("Level/Bomb").ActivateBoost();
    Press("CanvasGlobal/BoostOffer/Image/Buy");
    EXPECT_EQ(GamState::G_Gems, c.gemsAfter);
    EXPECT_EQ(Armed(), nullptr);
    EXPECT_EQ(Icon("Level/Bomb").BoostCount(), 0);
    EXPECT_TRUE(IsShown("CanvasGlobal/BoostOffer"));
    EXPECT_EQ(Notice::CurrentText(), c.notice);
    server().UpdateUserData.handler = nullptr;
    server().UpdateUserData.status = grpc::Status::OK;
    server().AcceptUploads();
    UnloadGame();
  }
}

// The answer comes on a later frame: meanwhile the offer stays open and another press sends
// nothing, so the boost is charged and held once.
TEST_F(ShopTest, AnInLevelPurchaseWaitingForItsAnswerIsChargedOnce) {
  LoadWithLevelPopup(GameState::Playing);
  SetGems(30);
  Icon("Level/Bomb").ActivateBoost();
  auto* buy = Object("CanvasGlobal/BoostOffer/Image/Buy")->GetComponent<engine::Button>();
  buy->Press();
  buy->Press();
  EXPECT_TRUE(IsShown("CanvasGlobal/BoostOffer"));
  AnswerCalls();
  EXPECT_EQ(Uploads(), 1u);
  EXPECT_EQ(GamState::G_Gems, 30u - static_cast<uint32_t>(*InLevelBoostPrice(BoostType::Bomb)));
  EXPECT_EQ(Icon("Level/Bomb").BoostCount(), 1);
  EXPECT_EQ(Armed(), &Icon("Level/Bomb"));
  EXPECT_FALSE(IsShown("CanvasGlobal/BoostOffer"));
}

// Without the server the offer only says that buying needs it; a held boost is still used.
TEST_F(ShopTest, OfflineTheInLevelOfferSaysItNeedsTheServer) {
  LoadWithLevelPopup(GameState::Playing);
  SetGems(30);
  OfflineSession::Begin();
  Icon("Level/Bomb").ActivateBoost();
  Press("CanvasGlobal/BoostOffer/Image/Buy");
  EXPECT_EQ(Notice::CurrentText(), kShopNeedsConnectionText);
  EXPECT_EQ(Uploads(), 0u);
  EXPECT_EQ(GamState::G_Gems, 30u);
  EXPECT_EQ(Armed(), nullptr);
  Object("CanvasGlobal/BoostOffer")->SetActive(false);
  Icon("Level/Hand").ActivateBoost();  // holds one
  EXPECT_EQ(Armed(), &Icon("Level/Hand"));
  OfflineSession::End();
}

// What the player paid for outlives a reload of the scene (a level started again): the new
// scene's icon holds the bought boost, and arming it costs nothing more.
TEST_F(ShopTest, ABoughtInLevelBoostIsStillHeldAfterTheSceneReloads) {
  LoadWithLevelPopup(GameState::Playing);
  SetGems(30);
  Icon("Level/Bomb").ActivateBoost();
  Press("CanvasGlobal/BoostOffer/Image/Buy");
  ASSERT_EQ(Icon("Level/Bomb").BoostCount(), 1);
  UnloadGame();
  LoadWithLevelPopup(GameState::Playing);
  EXPECT_EQ(Icon("Level/Bomb").BoostCount(), 1);
  const size_t uploads = Uploads();
  Icon("Level/Bomb").ActivateBoost();
  EXPECT_EQ(Armed(), &Icon("Level/Bomb"));
  EXPECT_FALSE(IsShown("CanvasGlobal/BoostOffer"));
  EXPECT_EQ(Uploads(), uploads);
}

TEST_F(ShopTest, TooFewGemsForAnInLevelBoostOpenTheGemShopAndArmNothing) {
  LoadWithLevelPopup(GameState::Playing);
  SetGems(static_cast<uint32_t>(*InLevelBoostPrice(BoostType::Bomb)) - 1);
  Icon("Level/Bomb").ActivateBoost();
  Press("CanvasGlobal/BoostOffer/Image/Buy");
  EXPECT_TRUE(IsShown("CanvasGlobal/GemsShop"));
  EXPECT_TRUE(IsShown("CanvasGlobal/BoostOffer"));
  EXPECT_EQ(Armed(), nullptr);
  EXPECT_EQ(Uploads(), 0u);
}

// A boost the icon holds is used without the server: disarmed it stays held, armed again it
// costs nothing, and its use with the server unreachable stays on the device.
TEST_F(ShopTest, AHeldInLevelBoostIsUsedWithoutTheServer) {
  LoadWithLevelPopup(GameState::Playing);
  SetGems(30);
  server().UpdateUserData.status = grpc::Status(grpc::StatusCode::UNAVAILABLE, "outage");
  BoostIcon& hand = Icon("Level/Hand");  // holds one
  hand.ActivateBoost();
  hand.ActivateBoost();  // disarmed, still held
  EXPECT_EQ(hand.BoostCount(), 1);
  hand.ActivateBoost();
  EXPECT_EQ(Armed(), &hand);
  EXPECT_FALSE(IsShown("CanvasGlobal/BoostOffer"));
  LevelManager::THIS->ActivatedBoost(BoostType::None);  // the free swap used it
  EXPECT_EQ(hand.BoostCount(), 0);
  EXPECT_EQ(GamState::G_Gems, 30u);
  EXPECT_EQ(Notice::CurrentText(), "");
}

// A boost that cannot act on the board is drawn dimmed, and a tap says why instead of offering
// or arming it.
TEST_F(ShopTest, AnInLevelBoostThatCannotActIsDimmedAndSaysWhy) {
  LoadWithLevelPopup(GameState::Playing);
  SetGems(30);
  // A board of one empty cell: no piece for the bomb.
  engine::GameObject* cell = engine::GameObject::Create("Cell");
  LevelManager::THIS->squaresArray = {SquareRef(cell->AddComponent<Square>())};
  RunFrames(1);
  EXPECT_LT(Object("Level/Bomb/Picture")->GetComponent<engine::Image>()->color().a, 1.f);
  Icon("Level/Bomb").ActivateBoost();
  EXPECT_EQ(Notice::CurrentText(), "No piece here can be blown up.");
  EXPECT_FALSE(IsShown("CanvasGlobal/BoostOffer"));
  EXPECT_EQ(Armed(), nullptr);
  EXPECT_EQ(GamState::G_Gems, 30u);
}

// What the offer says of each kind; the extra moves boost says what it adds to the level's limit.
TEST_F(ShopTest, TheOfferSaysWhatEachInLevelBoostDoes) {
  struct Case {
    BoostType type;
    bool timed;
    const char* words;
  };
  const Case cases[] = {
      {BoostType::ExtraMoves, false, "Extra moves — +5 moves."},
      {BoostType::ExtraMoves, true, "Extra time — +30 seconds."},
      {BoostType::ExtraTime, true, "Extra time — +30 seconds."},
      {BoostType::Bomb, false, "Bomb — blow up one piece."},
      {BoostType::Hand, false, "Free swap — any swap, no move spent."},
      {BoostType::Random_color, false, "Colour change — repaint around a piece."},
  };
  for (const Case& c : cases) EXPECT_EQ(InLevelBoostWords(c.type, c.timed), c.words);
}

// ---- Shipped templates ---------------------------------------------------------------------

// The in-level buttons ship holding none of their boost: a tap offers the boost for the
// catalogue's price and arms nothing until it is bought.
TEST_F(ShopTest, TheShippedInLevelButtonsOfferTheirBoostAndArmNothingBeforeAPurchase) {
  std::string buttons;
  for (const char* kind : {"ExtraMoves", "ExtraTime", "Bomb", "Hand", "Random_color"}) {
    buttons += std::string(R"(, {"prefab": "Prefabs/Economy/Boosts/)") + kind +
               R"(", "name": "Shipped)" + kind + "\"}";
  }
  LoadGame("", buttons);
  LevelManager::THIS->GameStatus = GameState::Playing;
  RunFrames(2);
  for (const char* kind : {"ExtraMoves", "ExtraTime", "Bomb", "Hand", "Random_color"}) {
    SCOPED_TRACE(kind);
    BoostIcon& icon = Icon(std::string("Shipped") + kind);
    EXPECT_EQ(std::string(BoostTypeName(icon.type)), kind);
    EXPECT_FALSE(icon.IsLocked());
    EXPECT_EQ(icon.BoostCount(), 0);
    Press(std::string("Shipped") + kind);
    EXPECT_EQ(Armed(), nullptr);
    EXPECT_FALSE(IsShown("CanvasGlobal/BoostShop"));
    EXPECT_TRUE(IsShown("CanvasGlobal/BoostOffer"));
    EXPECT_EQ(TextAt("CanvasGlobal/BoostOffer/Image/Buy/Price"),
              std::to_string(*InLevelBoostPrice(icon.type)));
    Object("CanvasGlobal/BoostOffer")->SetActive(false);
  }
  EXPECT_FALSE(log().Contains("ERROR")) << ::testing::PrintToString(log().texts());
}

TEST_F(ShopTest, TheShippedPreLevelButtonsChooseThroughTheirButton) {
  LoadWithLevelPopup();
  GamState::Item_Packages = 4;
  RunFrames(1);
  Press(std::string(kMenuPlayIcons) + "Boost3");
  EXPECT_EQ(LevelManager::THIS->BoostPackage, 5);
  EXPECT_TRUE(IsShown(std::string(kMenuPlayIcons) + "Boost3/Indicator/Image/Check"));
}

// ---- Boosts used by the level engine -------------------------------------------------------

TEST_F(ShopTest, StartingALevelSpendsEachChosenPreLevelBoostOnce) {
  LoadWithLevelPopup();
  GamState::Item_ColorfulBomb = 2;
  GamState::Item_Stripes = 1;
  RunFrames(1);
  Icon(std::string(kMenuPlayIcons) + "Boost1").ActivateBoost();
  Icon(std::string(kMenuPlayIcons) + "Boost2").ActivateBoost();

  LevelManager::THIS->SetPreBoosts();
  AnswerCalls();
  EXPECT_EQ(GamState::Item_ColorfulBomb, 1u);
  EXPECT_EQ(GamState::Item_Stripes, 0u);
  EXPECT_EQ(GamState::Item_Packages, 0u);
  ASSERT_EQ(Uploads(), 2u);
  EXPECT_EQ(LastUpload().item_a(), 1u);
  EXPECT_EQ(LastUpload().item_b(), 0u);
}

TEST_F(ShopTest, AnArmedBoostUsedInPlayIsToldToTheServer) {
  LoadWithLevelPopup(GameState::Playing);
  Icon("Level/Hand").ActivateBoost();
  ASSERT_EQ(LevelManager::THIS->ActivatedBoost(), BoostType::Hand);
  LevelManager::THIS->ActivatedBoost(BoostType::None);  // the free swap used it
  AnswerCalls();
  EXPECT_EQ(Uploads(), 1u);
  EXPECT_EQ(GamState::Item_ColorfulBomb + GamState::Item_Stripes + GamState::Item_Packages, 0u);
}

// A purchase counts only once the server has it: with the server unreachable, a boost offer and
// a life refill charge nothing, deliver nothing, say so and leave their shop open; the same press
// once the server answers again buys as usual.
TEST_F(ShopTest, APurchaseTheServerNeverGotChargesNothingAndLeavesTheShopOpen) {
  struct Case {
    const char* name;
    const char* shop;
    const char* offer;
  };
  const Case cases[] = {
      {"boost offer", "CanvasGlobal/BoostShop", "CanvasGlobal/BoostShop/Image/BuyBoost1"},
      {"life refill", "CanvasGlobal/LiveShop", "CanvasGlobal/LiveShop/Image/BuyLife"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadWithLevelPopup();
    InitScript::lifes(1);
    SetGems(100);
    GamState::Item_Stripes = 0;
    Shop().SetBoost(BoostType::Stripes);
    Object(c.shop)->SetActive(true);
    server().UpdateUserData.status = grpc::Status(grpc::StatusCode::UNAVAILABLE, "outage");
    Press(c.offer);
    EXPECT_EQ(GamState::G_Gems, 100u);
    EXPECT_EQ(GamState::Item_Stripes, 0u);
    EXPECT_EQ(InitScript::lifes(), 1);
    EXPECT_TRUE(IsShown(c.shop));
    EXPECT_EQ(Notice::CurrentText(), kNothingChargedNotice);

    server().UpdateUserData.status = grpc::Status::OK;
    Press(c.offer);
    EXPECT_LT(GamState::G_Gems, 100u);
    EXPECT_FALSE(IsShown(c.shop));
    UnloadGame();
  }
}

// A purchase the server refuses (another device spent the gems first) delivers nothing either:
// the session takes the record of the reply, the shop stays open and the player is told.
TEST_F(ShopTest, APurchaseTheServerRefusesDeliversNothingAndShowsItsRecord) {
  LoadWithLevelPopup();
  SetGems(100);
  GamState::Item_Stripes = 0;
  Shop().SetBoost(BoostType::Stripes);
  Object("CanvasGlobal/BoostShop")->SetActive(true);
  server().UpdateUserData.handler = [](const User::UpdateUserDataReq&,
                                       User::UpdateUserDataReply* reply) {
    reply->set_success(false);
    reply->set_coin_a(7);  // what the server holds
  };
  Press("CanvasGlobal/BoostShop/Image/BuyBoost1");
  EXPECT_EQ(GamState::G_Gems, 7u);
  EXPECT_EQ(GamState::Item_Stripes, 0u);
  EXPECT_TRUE(IsShown("CanvasGlobal/BoostShop"));
  EXPECT_EQ(Notice::CurrentText(), kPurchaseRefusedNotice);
}

namespace {

// The server takes every upload but holds its answer until the returned promise is set.
std::promise<void> HoldUploadAnswers(testing_server::FakeGameServer& server) {
  std::promise<void> release;
  server.UpdateUserData.answer = [released = release.get_future().share()](
                                     const User::UpdateUserDataReq& request,
                                     User::UpdateUserDataReply* reply) {
    released.wait();
    reply->set_success(true);
    reply->set_coin_a(request.coin_a());
    reply->set_item_a(request.item_a());
    reply->set_item_b(request.item_b());
    reply->set_item_c(request.item_c());
    return grpc::Status::OK;
  };
  return release;
}

// While the server has not answered a purchase, the shop stays open and shows the counters as
// they were; a second tap meanwhile buys nothing more, so the player is charged once.
TEST_F(ShopTest, APurchaseOnItsWayKeepsTheShopOpenAndASecondTapChargesNothingMore) {
  LoadWithLevelPopup();
  SetGems(100);
  Shop().SetBoost(BoostType::Stripes);
  Object("CanvasGlobal/BoostShop")->SetActive(true);
  std::promise<void> release = HoldUploadAnswers(server());
  const auto tap = [this] {
    Object("CanvasGlobal/BoostShop/Image/BuyBoost1")->GetComponent<engine::Button>()->Press();
  };
  tap();
  RunFrames(3);
  tap();
  EXPECT_TRUE(InitScript::purchaseInFlight());
  EXPECT_EQ(GamState::G_Gems, 100u) << "nothing is delivered before the server took it";
  EXPECT_EQ(GamState::Item_Stripes, 0u);
  EXPECT_TRUE(IsShown("CanvasGlobal/BoostShop"));

  release.set_value();
  AnswerCalls();
  EXPECT_EQ(Uploads(), 1u);
  EXPECT_LT(GamState::G_Gems, 100u);
  EXPECT_GT(GamState::Item_Stripes, 0u);
  EXPECT_FALSE(IsShown("CanvasGlobal/BoostShop"));
}

}  // namespace

namespace {

// A boost used while a purchase waits for its answer stays used: it is told to the server after
// the purchase, on top of the record the purchase made, so neither is lost.
TEST_F(ShopTest, ABoostUsedWhileAPurchaseWaitsIsToldAfterItAndBothCount) {
  LoadWithLevelPopup();
  SetGems(100);
  GamState::Item_ColorfulBomb = 1;
  Shop().SetBoost(BoostType::Stripes);
  Object("CanvasGlobal/BoostShop")->SetActive(true);
  SetTextAt("CanvasGlobal/BoostShop/Image/BuyBoost1/Count", "x3");
  SetTextAt("CanvasGlobal/BoostShop/Image/BuyBoost1/Price", "40");
  std::promise<void> release = HoldUploadAnswers(server());
  Object("CanvasGlobal/BoostShop/Image/BuyBoost1")->GetComponent<engine::Button>()->Press();
  InitScript::Instance->SpendBoost(BoostType::Colorful_bomb);
  EXPECT_EQ(GamState::Item_ColorfulBomb, 0u) << "used at once";
  release.set_value();
  AnswerCalls();
  ASSERT_EQ(Uploads(), 2u);
  EXPECT_EQ(GamState::G_Gems, 60u);
  EXPECT_EQ(GamState::Item_Stripes, 3u);
  EXPECT_EQ(GamState::Item_ColorfulBomb, 0u);
  EXPECT_EQ(LastUpload().item_a(), 0u) << "the use, after the purchase";
  EXPECT_EQ(LastUpload().item_b(), 3u);
  EXPECT_EQ(LastUpload().coin_a(), 60u);
}

// Offline nothing can be bought: the boost and life shops say they need the server and their
// offers cannot be pressed; a tap that gets through anyway only says so. Online again, the line
// goes and the offers work.
TEST_F(ShopTest, OfflineTheShopsSayTheyNeedTheServerAndSellNothing) {
  struct Case {
    const char* name;
    const char* shop;
    const char* offer;
  };
  const Case cases[] = {
      {"boost shop", "CanvasGlobal/BoostShop", "CanvasGlobal/BoostShop/Image/BuyBoost1"},
      {"life shop", "CanvasGlobal/LiveShop", "CanvasGlobal/LiveShop/Image/BuyLife"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadWithLevelPopup();
    InitScript::lifes(1);
    SetGems(100);
    Shop().SetBoost(BoostType::Stripes);
    OfflineSession::Begin();
    Object(c.shop)->SetActive(true);
    RunFrames(1);
    const std::string line = std::string(c.shop) + "/Image/Offline";
    EXPECT_TRUE(IsShown(line));
    EXPECT_EQ(TextAt(line), kShopNeedsConnectionText);
    auto* offer = Object(c.offer)->GetComponent<engine::Button>();
    EXPECT_FALSE(offer->interactable);
    const size_t uploads = Uploads();
    // As if the tap got through: the offer's own handler.
    if (c.offer == cases[0].offer) {
      Shop().BuyBoost(Object(c.offer));
    } else {
      Object(c.shop)->GetComponent<EconomyPopup>()->BuyLife(nullptr);
    }
    AnswerCalls();
    EXPECT_EQ(Uploads(), uploads);
    EXPECT_EQ(GamState::G_Gems, 100u);
    EXPECT_EQ(Notice::CurrentText(), kShopNeedsConnectionText);

    OfflineSession::End();
    RunFrames(1);
    EXPECT_FALSE(IsShown(line));
    Press(c.offer);
    EXPECT_LT(GamState::G_Gems, 100u);
    UnloadGame();
  }
}

}  // namespace

}  // namespace prismdrop
