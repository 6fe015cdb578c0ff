// The record store on a real PostgreSQL server, through the interface the service uses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/log_file.h"
#include "core/service_status.h"
#include "core/sys_option.h"
#include "fixed_clock.h"
#include "platform/code_page.h"
#include "platform/errors.h"
#include "postgres_server.h"
#include "room_cards_rows.h"
#include "sim_environment.h"
#include "store/doorlock_record_manager.h"
#include "store/issue_result.h"
#include "store/postgres/connection_parameters.h"
#include "store/postgres_store.h"
#include "temp_dir.h"
#include "test_db.h"
#include "test_pg.h"

namespace keydesk {
namespace {

using test::MakeDateTime;
using test::TestPg;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

std::string NewRoomLine(const std::string& roomNo) { return AnsiFromUtf8("新建房间") + roomNo; }

// Starts the shared server again when a test that stopped it ends, however it ends.
class ServerBack {
 public:
  ~ServerBack() {
    if (!test::SharedServer().Running()) test::SharedServer().Start();
  }
};

class PostgresRecordStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<RecordStore> OpenStore(ServiceStatus* status = nullptr,
                                         const std::string& extra = "") {
    auto store = MakePostgresRecordStore({connection_ + extra}, log_, status);
    store->Open();
    return store;
  }

  // The log's messages without their time stamps.
  std::vector<std::string> Log() const {
    std::vector<std::string> messages;
    for (const std::string& line : test::SplitLines(test::ReadFileBytes(log_.FileName()))) {
      messages.push_back(line.substr(std::min<size_t>(line.size(), 20)));
    }
    return messages;
  }

  // Log lines that name the server's port: libpq's messages of a failed connection.
  size_t ConnectionErrors() const {
    const std::string port = std::to_string(test::SharedServer().Port());
    size_t count = 0;
    for (const std::string& line : Log()) count += line.find(port) != std::string::npos;
    return count;
  }

  void AddRecord(RecordStore& store, const std::string& cardNo, const std::string& room,
                 bool isCopy, DateTime issued) {
    store.AddIssueCardRecord("R1", cardNo, room, 1, issued, MakeDateTime(2008, 8, 18, 14),
                             MakeDateTime(2008, 8, 20, 12), isCopy, AnsiFromUtf8("王先生"), issued);
  }

  test::TempDir dir_;
  TSysOption options_{dir_.File("Option.ini")};
  test::FixedClock clock_{MakeDateTime(2008, 10, 15, 14, 3, 9)};
  TLogFile log_{dir_.File("20081015.LOG"), options_, clock_};
  const std::string connection_ = test::SharedServer().NewDatabase();
  const DateTime start_ = MakeDateTime(2008, 10, 15, 13, 53, 9).AddMilliseconds(250);
  // The string's own statement timeout replaces keydesk's few seconds, to keep tests short.
  const std::string quickTimeout_ = " options='-c statement_timeout=500'";
};

// ---- Room times ----------------------------------------------------------------------------

TEST_F(PostgresRecordStoreTest, ACopyCardForANewRoomFindsNoTimeAndAddsTheRoomOnce) {
  auto store = OpenStore();
  EXPECT_TRUE(store->IsOpen());
  EXPECT_TRUE(store->GetLastCheckInTime("0102305").IsZero());
  store->AddRoom("0102305", start_);
  auto second = OpenStore();  // a second desk starting finds the tables and the row
  EXPECT_EQ(second->GetLastCheckInTime("0102305"), start_);
  second->AddRoom("0102305", start_.AddHours(1));  // refused: the key is unique
  EXPECT_THAT(TestPg(connection_).Rows("select RoomNo, LastCheckInTime from T_Room"),
              ElementsAre(ElementsAre("0102305", "2008-10-15 13:53:09.250")));
  const auto log = Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], NewRoomLine("0102305"));
  EXPECT_THAT(log[1], HasSubstr("ux_t_room_roomno"));
}

TEST_F(PostgresRecordStoreTest, ANormalCardSetsTheTimeAndAddsTheRoomOnlyWhenNew) {
  auto store = OpenStore();
  store->SetLastCheckInTime("010208", start_);
  store->SetLastCheckInTime("010208", start_.AddHours(2));
  EXPECT_EQ(store->GetLastCheckInTime("010208"), start_.AddHours(2));
  EXPECT_EQ(TestPg(connection_).Scalar("select count(*) from T_Room"), "1");
  EXPECT_THAT(Log(), ElementsAre(NewRoomLine("010208")));
}

TEST_F(PostgresRecordStoreTest, RoomKeysAreBoundSoQuotesAndChineseAreOnlyText) {
  auto store = OpenStore();
  const std::string quoted = "01' or '1'='1";
  const std::string chinese = AnsiFromUtf8("东楼08");
  store->SetLastCheckInTime(quoted, start_);
  store->SetLastCheckInTime(chinese, start_.AddHours(1));
  EXPECT_EQ(store->GetLastCheckInTime(quoted), start_);
  EXPECT_EQ(store->GetLastCheckInTime(chinese), start_.AddHours(1));
  EXPECT_EQ(TestPg(connection_).Scalar("select count(*) from T_Room where RoomNo = $1", {"东楼08"}),
            "1");
}

// ---- The journal ---------------------------------------------------------------------------

TEST_F(PostgresRecordStoreTest, JournalRowsAreWrittenAsClientMdbWritesThem) {
  std::string error;
  ASSERT_TRUE(TDoorlockRecordManager::CreateDatabase(dir_.File("Client.mdb"), error)) << error;
  TDoorlockRecordManager file(dir_.File("Client.mdb"), log_);
  auto server = OpenStore();
  for (RecordStore* store : {static_cast<RecordStore*>(&file), server.get()}) {
    AddRecord(*store, "17", "010208", false, start_);
    store->AddIssueCardRecord("", "0", AnsiFromUtf8("东楼08"), 1, start_, start_, start_, true, "",
                              start_.AddMinutes(1), AnsiFromUtf8("拒绝：房号长于卡上的 6 个字符"));
  }
  const std::string columns =
      "RegisterId, CardNo, RoomNo, CardType, LastCheckInTime, CheckInTime, CheckOutTime, "
      "IsCopy, GuestName, OpratingTime, IssueResult from T_IssueCardRecord";
  const auto inFile =
      test::TestDb(dir_.File("Client.mdb")).Rows("select " + columns + " order by rowid");
  const auto onServer = TestPg(connection_).Rows("select " + columns + " order by Id");
  ASSERT_EQ(onServer.size(), 2u);
  EXPECT_EQ(onServer, inFile);
  EXPECT_EQ(onServer[0][4], "2008-10-15 13:53:09.250");
  EXPECT_EQ(Utf8FromAnsi(server->ReadJournal({})[0].IssueResult), "拒绝：房号长于卡上的 6 个字符");
}

// The journal written ahead, in both stores alike; at a new start a desk marks interrupted
// only the rows it left in progress itself, not those of a desk writing a card now.
TEST_F(PostgresRecordStoreTest, RowsWrittenAheadAreCompletedAndADeskMarksOnlyItsOwn) {
  std::string error;
  ASSERT_TRUE(TDoorlockRecordManager::CreateDatabase(dir_.File("Client.mdb"), error)) << error;
  TDoorlockRecordManager file(dir_.File("Client.mdb"), log_);
  file.Open();
  auto deskA = MakePostgresRecordStore({connection_}, log_, nullptr, "front:A");
  auto deskB = MakePostgresRecordStore({connection_}, log_, nullptr, "front:B");
  IssueCardRecord row{"R1",
                      "0",
                      "010208",
                      1,
                      start_,
                      start_,
                      start_,
                      false,
                      AnsiFromUtf8("王先生"),
                      start_,
                      WritingResult()};
  for (RecordStore* store : {static_cast<RecordStore*>(&file), deskA.get(), deskB.get()}) {
    const std::optional<int64_t> first = store->BeginIssueCardRecord(row, error);
    const std::optional<int64_t> second = store->BeginIssueCardRecord(row, error);
    ASSERT_TRUE(first && second) << error;
    EXPECT_TRUE(store->CompleteIssueCardRecord(*first, "17", WrittenResult()));
  }
  const std::string columns = "CardNo, IssueResult from T_IssueCardRecord";
  EXPECT_THAT(test::TestDb(dir_.File("Client.mdb")).Rows("select " + columns + " order by rowid"),
              ElementsAre(ElementsAre("17", "成功"), ElementsAre("0", "写卡中")));
  EXPECT_EQ(deskA->MarkInterruptedRecords(), 1);
  EXPECT_EQ(file.MarkInterruptedRecords(), 1);
  EXPECT_THAT(
      TestPg(connection_).Rows("select Desk, " + columns + " order by Id"),
      ElementsAre(ElementsAre("front:A", "17", "成功"),
                  ElementsAre("front:A", "0", "中断：不知道卡是否写好，请读卡核对"),
                  ElementsAre("front:B", "17", "成功"), ElementsAre("front:B", "0", "写卡中")));
}

// A server's tables made before keydesk kept each attempt's result get the column when a desk
// opens the store; the rows already there keep theirs.
TEST_F(PostgresRecordStoreTest, TablesOfAnOlderKeydeskGetTheResultColumn) {
  {
    TestPg old(connection_);
    old.Exec("create table T_Room(RoomNo text not null, LastCheckInTime text collate \"C\")");
    old.Exec("create unique index UX_T_Room_RoomNo on T_Room(RoomNo)");
    old.Exec(
        "create table T_IssueCardRecord(Id bigint generated always as identity primary key, "
        "RegisterId text, CardNo text, RoomNo text, CardType integer, LastCheckInTime text, "
        "CheckInTime text, CheckOutTime text, IsCopy integer, GuestName text, "
        "OpratingTime text)");
    old.Exec("insert into T_IssueCardRecord(CardNo) values('9')");
  }
  auto store = OpenStore();
  AddRecord(*store, "10", "010208", false, start_);
  EXPECT_THAT(TestPg(connection_)
                  .Rows("select CardNo, coalesce(IssueResult, '-') "
                        "from T_IssueCardRecord order by Id"),
              ElementsAre(ElementsAre("9", "-"), ElementsAre("10", "")));
}

TEST_F(PostgresRecordStoreTest, ACardIsFoundWithWhetherALaterNormalCardReplacedIt) {
  auto store = OpenStore();
  std::optional<TIssuedCard> card;
  ASSERT_TRUE(store->FindIssuedCard("17", card));
  EXPECT_FALSE(card.has_value());

  AddRecord(*store, "17", "010208", false, start_);
  AddRecord(*store, "18", "010208", true, start_.AddMinutes(1));
  ASSERT_TRUE(store->FindIssuedCard("17", card));
  ASSERT_TRUE(card.has_value());
  EXPECT_EQ(card->RoomNo, "010208");
  EXPECT_EQ(card->GuestName, AnsiFromUtf8("王先生"));
  EXPECT_EQ(card->CheckInTime, "2008-08-18 14:00:00.000");
  EXPECT_FALSE(card->IsCopy);
  EXPECT_FALSE(card->Superseded);  // a copy does not replace it

  AddRecord(*store, "19", "010208", false, start_.AddMinutes(2));
  ASSERT_TRUE(store->FindIssuedCard("18", card));
  EXPECT_TRUE(card->IsCopy);
  EXPECT_TRUE(card->Superseded);
}

// Both stores read the journal alike: every row reachable page by page, with the total, in
// the order of any column, found by card number, guest, room and days of issue.
TEST_F(PostgresRecordStoreTest, TheJournalIsPagedSortedAndSearchedAlikeInBothStores) {
  std::string error;
  ASSERT_TRUE(TDoorlockRecordManager::CreateDatabase(dir_.File("Client.mdb"), error)) << error;
  TDoorlockRecordManager file(dir_.File("Client.mdb"), log_);
  auto server = OpenStore();
  for (RecordStore* store : {static_cast<RecordStore*>(&file), server.get()}) {
    AddRecord(*store, "1", "010208", false, start_);
    AddRecord(*store, "2", "010209", false, start_.AddDays(1));
    AddRecord(*store, "10", "010208", true, start_.AddDays(1).AddMinutes(1));
    store->AddIssueCardRecord("R9", "9", "020101", 1, start_, start_, start_, false,
                              AnsiFromUtf8("李四"), start_.AddDays(3), AnsiFromUtf8("成功"));

    auto cards = [&](const JournalFilter& filter) {
      std::vector<std::string> numbers;
      for (const JournalRow& row : store->ReadJournal(filter)) numbers.push_back(row.CardNo);
      return numbers;
    };
    EXPECT_THAT(cards({}), ElementsAre("9", "10", "2", "1"));
    EXPECT_THAT(cards({.Room = "0208"}), ElementsAre("10", "1"));
    EXPECT_THAT(cards({.Day = "2008-10-16"}), ElementsAre("10", "2"));
    EXPECT_THAT(cards({.Room = "%"}), IsEmpty());
    EXPECT_THAT(cards({.CardNo = "1"}), ElementsAre("1"));
    EXPECT_THAT(cards({.Guest = AnsiFromUtf8("李")}), ElementsAre("9"));
    EXPECT_THAT(cards({.From = "2008-10-16", .To = "2008-10-18"}), ElementsAre("9", "10", "2"));
    EXPECT_THAT(cards({.Sort = JournalSort::CardNo, .Ascending = true}),
                ElementsAre("1", "2", "9", "10"));
    EXPECT_THAT(cards({.Sort = JournalSort::Room}), ElementsAre("9", "2", "10", "1"));
    const JournalPage second = store->ReadJournalPage({.Limit = 3, .Offset = 3});
    EXPECT_EQ(second.Total, 4);
    ASSERT_EQ(second.Rows.size(), 1u);
    EXPECT_EQ(second.Rows[0].CardNo, "1");
    EXPECT_EQ(store->ReadJournalPage({.Room = "0208", .Limit = 1}).Total, 2);
    const JournalRow newest = store->ReadJournal({.Room = "0208"})[0];
    EXPECT_TRUE(newest.IsCopy);
    EXPECT_EQ(newest.OpratingTime, "2008-10-16 13:54:09.250");
    EXPECT_THROW(store->ReadJournal({.Day = "yesterday"}), ConvertError);

    // Failures only, a stay, a page of the far half read from the end, and every row at once.
    store->AddIssueCardRecord("R11", "11", "020102", 1, start_, start_, start_.AddDays(2), false,
                              AnsiFromUtf8("王五"), start_.AddDays(4), FailedResult("x"));
    EXPECT_THAT(cards({.FailuresOnly = true}), ElementsAre("11"));
    EXPECT_THAT(cards({.StayFrom = "2008/10/16", .StayTo = "2008.10.16"}), ElementsAre("11"));
    const auto page = [&](int offset) {
      std::vector<std::string> numbers;
      for (const JournalRow& row : store->ReadJournalPage({.Limit = 2, .Offset = offset}).Rows) {
        numbers.push_back(row.CardNo);
      }
      return numbers;
    };
    EXPECT_THAT(page(0), ElementsAre("11", "9"));
    EXPECT_THAT(page(2), ElementsAre("10", "2"));
    EXPECT_THAT(page(4), ElementsAre("1"));
    std::vector<std::string> all;
    store->ForEachJournalRow({.Limit = 1, .Sort = JournalSort::CardNo, .Ascending = true},
                             [&](const JournalRow& row) { all.push_back(row.CardNo); });
    EXPECT_THAT(all, ElementsAre("1", "2", "9", "10", "11"));
  }
}

// The room view's cards, as from Client.mdb: valid now by the start written to the card, from
// rows that may have made a card, copies included, the ones a later normal card shut out
// marked; the server's own journal order decides which came later.
TEST_F(PostgresRecordStoreTest, TheCardsThatOpenARoomNowAreReadWithTheOnesShutOut) {
  auto store = OpenStore();
  EXPECT_TRUE(store->Shared());
  const DateTime now = MakeDateTime(2026, 12, 8, 12, 0, 0);
  test::AddRoomCardRows(*store, now);
  test::ExpectRoomCards(store->ReadRoomCards("020317", now));
  EXPECT_TRUE(store->ReadRoomCards("020317", now.AddDays(3)).Cards.empty());
  EXPECT_EQ(store->ReadJournal({.CardNo = "3"})[0].LastCheckInTime, "2026-12-08 11:00:00.000");
}

// ---- Holding a room across desks -----------------------------------------------------------

// Whether some session waits for an advisory lock: a desk waiting for a held room.
bool SomeoneWaitsForARoom(const std::string& connection) {
  return TestPg(connection)
             .Scalar("select count(*) from pg_locks where locktype = 'advisory' and not granted") !=
         "0";
}

TEST_F(PostgresRecordStoreTest, ASecondDeskWaitsForAHeldRoomAndThenReadsItsNewTime) {
  auto deskA = OpenStore();
  auto deskB = OpenStore();
  auto held = deskA->HoldRoom("010208");
  EXPECT_TRUE(held->GetLastCheckInTime().IsZero());
  held->SetLastCheckInTime(start_);

  std::atomic<bool> read{false};
  DateTime seen;
  std::thread other([&] {
    seen = deskB->HoldRoom("010208")->GetLastCheckInTime();
    read = true;
  });
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!SomeoneWaitsForARoom(connection_) && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(SomeoneWaitsForARoom(connection_));
  EXPECT_FALSE(read);
  held.reset();  // commits and lets the other desk in
  other.join();
  EXPECT_EQ(seen, start_);
}

TEST_F(PostgresRecordStoreTest, AHeldRoomHoldsUpNoOtherRoom) {
  auto deskA = OpenStore();
  auto deskB = OpenStore();
  auto held = deskA->HoldRoom("010208");
  deskB->SetLastCheckInTime("010209", start_);
  EXPECT_EQ(deskA->GetLastCheckInTime("010209"), start_);
  EXPECT_THAT(Log(), ElementsAre(NewRoomLine("010209")));  // no lock wait ran out
}

// ---- Faults --------------------------------------------------------------------------------

TEST_F(PostgresRecordStoreTest, AHoldNotGrantedInTimeSetsNothingAndSaysWhy) {
  auto deskA = OpenStore();
  auto deskB = OpenStore(nullptr, quickTimeout_);
  auto held = deskA->HoldRoom("010208");
  held->SetLastCheckInTime(start_);
  // Waits for the statement timeout, then gives up without the lock.
  deskB->HoldRoom("010208")->SetLastCheckInTime(start_.AddHours(1));
  held.reset();
  EXPECT_EQ(deskB->GetLastCheckInTime("010208"), start_);
  EXPECT_THAT(Log(), Contains(HasSubstr("statement timeout")));
}

TEST_F(PostgresRecordStoreTest, ASlowServerEndsTheStatementAndTheStoreGoesOn) {
  auto store = OpenStore(nullptr, quickTimeout_);
  TestPg other(connection_);
  other.Exec("begin");
  other.Exec("lock table T_IssueCardRecord in access exclusive mode");
  AddRecord(*store, "1", "010208", false, start_);
  other.Exec("rollback");
  EXPECT_THAT(Log(), ElementsAre(HasSubstr("statement timeout")));
  AddRecord(*store, "2", "010208", false, start_);
  EXPECT_EQ(TestPg(connection_).Scalar("select string_agg(CardNo, ',') from T_IssueCardRecord"),
            "2");
}

TEST_F(PostgresRecordStoreTest, WithTheServerStoppedEachOperationLogsItsErrorAndReturns) {
  ServiceStatus status;
  auto store = OpenStore(&status);
  const ServerBack back;
  test::SharedServer().Stop();

  EXPECT_TRUE(store->GetLastCheckInTime("010208").IsZero());
  store->SetLastCheckInTime("010208", start_);
  AddRecord(*store, "1", "010208", false, start_);
  std::optional<TIssuedCard> card;
  EXPECT_FALSE(store->FindIssuedCard("1", card));
  EXPECT_THROW(store->ReadJournal({}), Error);
  EXPECT_THROW(store->ReadRoomCards("010208", start_), Error);
  EXPECT_EQ(ConnectionErrors(), 4u);  // one line per operation; the readings raised instead
  EXPECT_FALSE(store->IsOpen());
  EXPECT_TRUE(status.Get().JournalFailure.has_value());

  test::SharedServer().Start();
  store->SetLastCheckInTime("010208", start_);
  AddRecord(*store, "2", "010208", false, start_);
  EXPECT_TRUE(store->IsOpen());
  EXPECT_FALSE(status.Get().JournalFailure.has_value());
  EXPECT_EQ(store->GetLastCheckInTime("010208"), start_);
  EXPECT_EQ(store->ReadJournal({}).size(), 1u);
  EXPECT_EQ(ConnectionErrors(), 4u);
}

TEST_F(PostgresRecordStoreTest, AServerRestartedMeanwhileIsReachedAgainWithoutAnError) {
  auto store = OpenStore();
  store->SetLastCheckInTime("010208", start_);
  test::SharedServer().Stop();
  test::SharedServer().Start();
  EXPECT_EQ(store->GetLastCheckInTime("010208"), start_);
  EXPECT_THAT(Log(), ElementsAre(NewRoomLine("010208")));
}

// ---- The connection string -----------------------------------------------------------------

TEST(PostgresConnectionString, TimeoutsAreAddedWhereTheStringGivesNoneOfItsOwn) {
  const auto given = ConnectionParameters::FromString("host=db1 dbname=hotel", true);
  EXPECT_EQ(given.Value("connect_timeout"), "5");
  EXPECT_EQ(given.Value("options"), "-c statement_timeout=5000");
  EXPECT_EQ(given.Value("client_encoding"), "UTF8");
  const auto own = ConnectionParameters::FromString(
      "postgresql://desk@db1/hotel?connect_timeout=20&options=-c%20statement_timeout%3D60000",
      true);
  EXPECT_EQ(own.Value("connect_timeout"), "20");
  EXPECT_EQ(own.Value("options"), "-c statement_timeout=60000");
}

TEST(PostgresConnectionString, APasswordOrABadStringIsRefusedBeforeAnyConnection) {
  EXPECT_EQ(DescribePostgresStore({"host=db1 port=5433 dbname=hotel user=desk"}),
            "PostgreSQL host=db1 port=5433 dbname=hotel user=desk");
  test::TempDir dir;
  TSysOption options(dir.File("Option.ini"));
  test::FixedClock clock(MakeDateTime(2008, 10, 15));
  TLogFile log(dir.File("20081015.LOG"), options, clock);
  for (const char* connection :
       {"host=127.0.0.1 dbname=hotel user=desk password=secret",
        "postgresql://desk:secret@localhost/hotel", "host=db1 sslpassword=secret"}) {
    try {
      MakePostgresRecordStore({connection}, log, nullptr);
      ADD_FAILURE() << connection << " was taken";
    } catch (const Error& error) {
      EXPECT_THAT(error.what(), HasSubstr("never goes into Option.ini")) << connection;
      EXPECT_THAT(error.what(), Not(HasSubstr("secret")));
    }
  }
  EXPECT_THROW(MakePostgresRecordStore({"host='db1"}, log, nullptr), Error);
  EXPECT_THROW(MakePostgresRecordStore({"colour=blue"}, log, nullptr), Error);
}

// A server on another machine must prove itself with its certificate unless VerifyServer=0;
// one on this machine is reached as the string says.
TEST(PostgresConnectionString, AServerOnAnotherMachineIsVerified) {
  struct Case {
    const char* Connection;
    bool VerifyServer;
    const char* SslMode;  // nullptr: refused
    bool Unverified;
  };
  const Case cases[] = {
      {"host=db1 dbname=hotel", true, "verify-full", false},
      {"postgresql://db1/hotel?sslmode=verify-full", true, "verify-full", false},
      {"host=db1 sslmode=require", true, nullptr, false},
      {"host=192.168.1.20 sslmode=verify-ca", true, nullptr, false},
      {"host=localhost,db2", true, "verify-full", false},
      {"service=hotel", true, "verify-full", false},
      {"host=db1 sslmode=require", false, "require", true},
      {"host=db1", false, "", true},
      {"host=db1 sslmode=verify-full", false, "verify-full", false},
      {"dbname=hotel", true, "", false},
      {"host=localhost sslmode=disable", true, "disable", false},
      {"host=127.0.0.2,::1", true, "", false},
      {"host=/var/run/postgresql", true, "", false},
      {"host=db1 hostaddr=127.0.0.1", true, "", false},
      {"host=C:/pgsocket", true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Connection);
    if (c.SslMode == nullptr) {
      try {
        ConnectionParameters::FromString(c.Connection, c.VerifyServer);
        ADD_FAILURE() << "taken";
      } catch (const Error& error) {
        EXPECT_THAT(error.what(), HasSubstr("VerifyServer=0"));
      }
      continue;
    }
    const auto parameters = ConnectionParameters::FromString(c.Connection, c.VerifyServer);
    EXPECT_EQ(parameters.Value("sslmode"), c.SslMode);
    EXPECT_EQ(parameters.Unverified, c.Unverified);
    EXPECT_EQ(PostgresServerUnverified({c.Connection, c.VerifyServer}), c.Unverified);
  }
}

}  // namespace
}  // namespace keydesk
