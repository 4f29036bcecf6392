// Wire behaviour the game relies on: default fields are not written, unknown fields survive,
// unsigned counters keep their full range, and absent sub-messages stay absent.
#include <gtest/gtest.h>

#include "proto/GameMission.pb.h"
#include "proto/GameServerAuth.pb.h"
#include "proto/User.pb.h"

namespace {

// These fields have no presence of their own: setting one to its default is the same as leaving it
// unset. A receiver therefore cannot tell a score of 0 that was sent from one that was left out.
TEST(Wire, RequestsWithOnlyDefaultFieldsEncodeToZeroBytes) {
  User::SetStageInfoReq stage;
  stage.set_token("");
  stage.set_stage_num(0);
  stage.set_score(0);
  stage.set_star_count(0);
  GameServerAuth::LoginRequest login;
  login.set_authtype(GameServerAuth::AUTH_TYPE_GUEST);
  const google::protobuf::Message* messages[] = {
      &stage, &login, &GameServerAuth::RegisterRequest::default_instance(),
      &User::UpdateUserDataReq::default_instance(),
      &GameMission::SetMissionInviteFriendProgressReq::default_instance()};
  for (const auto* message : messages) {
    SCOPED_TRACE(message->GetTypeName());
    EXPECT_EQ(message->SerializeAsString(), "");
  }
}

TEST(Wire, TheGuestAuthTypeIsNotWrittenAndDecodesAsGuest) {
  GameServerAuth::RegisterRequest request;
  request.set_authtype(GameServerAuth::AUTH_TYPE_GUEST);
  request.set_google_id("g");
  GameServerAuth::RegisterRequest decoded;
  ASSERT_TRUE(decoded.ParseFromString(request.SerializeAsString()));
  // 0x2a is 42 = 5 * 8 + 2, field 5 with a length-delimited value; 0x01 is the length and g the
  // text. The hex escape ends before g because g is no hex digit; a letter from a to f there would
  // be read as part of it.
  EXPECT_EQ(request.SerializeAsString(), std::string("\x2a\x01g", 3));  // field 5 only
  EXPECT_EQ(decoded.authtype(), GameServerAuth::AUTH_TYPE_GUEST);
}

TEST(Wire, AnUnknownFieldSurvivesDecodeCloneAndEncode) {
  User::GameInfo known;
  known.set_coin_a(7);
  // Field 9 as a varint 300 (tag 0x48), as a newer server might add it.
  const std::string bytes = known.SerializeAsString() + std::string("\x48\xac\x02", 3);
  // The two value bytes carry seven bits each, lowest first: 0xac gives 44 and 0x02 gives 2 * 128,
  // together 300.
  User::GameInfo decoded;
  ASSERT_TRUE(decoded.ParseFromString(bytes));
  EXPECT_EQ(decoded.coin_a(), 7u);
  User::GameInfo clone(decoded);
  // Byte equality depends on the unknown field standing last in the input, because unknown fields
  // are written after the known ones.
  EXPECT_EQ(clone.SerializeAsString(), bytes);
  // Nested inside a reply, it survives a copy of the whole record as well.
  User::GetUserInfoReply reply;
  *reply.mutable_data()->mutable_info_data() = clone;
  User::GetUserInfoReply copy;
  copy.CopyFrom(reply);
  EXPECT_EQ(copy.data().info_data().SerializeAsString(), bytes);
}

// The values straddle the signed limit: 2147483647 is the largest 32-bit signed number and
// 4294967295 the largest unsigned one. Held in a signed field, 3000000000 would come back as
// -1294967296.
TEST(Wire, CountersAtAndAbove2To31SurviveTheRoundTrip) {
  for (const uint32_t value : {2147483647u, 2147483648u, 3000000000u, 4294967295u}) {
    SCOPED_TRACE(value);
    User::UpdateUserDataReq request;
    request.set_coin_a(value);
    request.set_play_count(value);
    User::GameInfo info;
    info.set_item_e(value);
    User::UpdateUserDataReq decodedRequest;
    User::GameInfo decodedInfo;
    ASSERT_TRUE(decodedRequest.ParseFromString(request.SerializeAsString()));
    ASSERT_TRUE(decodedInfo.ParseFromString(info.SerializeAsString()));
    EXPECT_EQ(decodedRequest.coin_a(), value);
    EXPECT_EQ(decodedRequest.play_count(), value);
    EXPECT_EQ(decodedInfo.item_e(), value);
    EXPECT_EQ(decodedInfo.SerializeAsString(), info.SerializeAsString());
  }
}

// Sub-messages, unlike plain numbers, do track presence, so has_ tells a record that was not sent
// from one whose fields are all defaults. Lists have no such flag; an absent list is simply one of
// size 0.
TEST(Wire, AReplyWithOnlySuccessHasAbsentRecordsAndEmptyLists) {
  User::GetUserRankListReply rank;
  rank.set_success(true);
  User::GetUserRankListReply decodedRank;
  ASSERT_TRUE(decodedRank.ParseFromString(rank.SerializeAsString()));
  EXPECT_FALSE(decodedRank.has_user_rank());
  EXPECT_EQ(decodedRank.rank_list_size(), 0);

  User::GetUserInfoReply info;
  info.set_success(true);
  User::GetUserInfoReply decodedInfo;
  ASSERT_TRUE(decodedInfo.ParseFromString(info.SerializeAsString()));
  EXPECT_FALSE(decodedInfo.has_data());
  // data() on an absent record gives the shared default instance, so the chained call is valid and
  // does not create the record.
  EXPECT_FALSE(decodedInfo.data().has_info_data());

  GameMission::GetMissionDailyLoginRewardReply daily;
  daily.set_success(true);
  GameMission::GetMissionDailyLoginRewardReply decodedDaily;
  ASSERT_TRUE(decodedDaily.ParseFromString(daily.SerializeAsString()));
  EXPECT_FALSE(decodedDaily.has_game_info());
  EXPECT_FALSE(decodedDaily.has_daily_login());
}

// google_id is field 5 in one request and 6 in the other, so bytes encoded as one must not be
// decoded as the other: the id would not land in google_id.
TEST(Wire, FieldNumbersOfTheTwoAuthRequestsDiffer) {
  const auto* reg = GameServerAuth::RegisterRequest::descriptor();
  const auto* login = GameServerAuth::LoginRequest::descriptor();
  EXPECT_EQ(reg->FindFieldByName("name")->number(), 7);
  EXPECT_EQ(reg->FindFieldByName("google_id")->number(), 5);
  EXPECT_EQ(reg->FindFieldByName("user_id"), nullptr);
  EXPECT_EQ(login->FindFieldByName("user_id")->number(), 2);
  EXPECT_EQ(login->FindFieldByName("google_id")->number(), 6);
  // The lookup uses the spelling of the schema, authType, while the generated accessor is the
  // lower-case authtype().
  EXPECT_EQ(login->FindFieldByName("authType")->number(), 1);
}

}  // namespace
