// The owning handle of a web view: one owner at a time, the view disposed exactly when the handle lets
// it go or its clip is discarded, and the object itself freed only after the event being handled.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Services.h"
#include "support/TestLibrary.h"

using platform::Clip;
using platform::WebViewHandle;
using testing_support::makeSymbol;
using testing_support::place;
using testing_support::TestStage;

namespace {

// What became of one fake view.
struct ViewLog {
  int disposals = 0;
  bool destroyed = false;
};

// A web view that notes its disposals and its destruction.
class FakeView : public platform::WebView {
 public:
  explicit FakeView(std::shared_ptr<ViewLog> log) : log_(std::move(log)) {}
  ~FakeView() override { log_->destroyed = true; }
  void setEvents(Events) override {}
  void setViewport(platform::Rect) override {}
  void load(const std::string&) override {}
  void reload() override {}
  void dispose() override {
    if (!disposed_) ++log_->disposals;
    disposed_ = true;
  }
  bool disposed() const override { return disposed_; }

 private:
  std::shared_ptr<ViewLog> log_;
  bool disposed_ = false;
};

// A root with one screen placed on it, the owner of the views.
struct WebViewHandles : ::testing::Test {
  TestStage t;
  Clip* screen = nullptr;
  void SetUp() override {
    auto root = makeSymbol("Root", 1);
    root.placements = {place("screen", "Screen", "1")};
    t.add(root);
    t.add(makeSymbol("Screen", 1));
    screen = t.start("Root")->child("screen");
  }
  // A new view owned by the screen, with its log.
  WebViewHandle make(std::shared_ptr<ViewLog>& log) {
    log = std::make_shared<ViewLog>();
    return WebViewHandle(*screen, std::make_unique<FakeView>(log));
  }
};

TEST_F(WebViewHandles, ResetDisposesOnceAndFreesTheViewAfterTheTick) {
  std::shared_ptr<ViewLog> log;
  WebViewHandle h = make(log);
  ASSERT_TRUE(h);
  h.reset();
  EXPECT_FALSE(h);
  EXPECT_EQ(log->disposals, 1);
  EXPECT_FALSE(log->destroyed);  // the reset may have come from one of the view's own events
  t.tick();
  EXPECT_TRUE(log->destroyed);
  h.reset();  // nothing left to dispose
  screen->discard();
  t.tick();
  EXPECT_EQ(log->disposals, 1);  // the screen let go of it
}

TEST_F(WebViewHandles, DiscardingTheOwnerDisposesTheViewAndTheHandleThenHoldsNone) {
  std::shared_ptr<ViewLog> log;
  WebViewHandle h = make(log);
  screen->discard();
  EXPECT_EQ(log->disposals, 1);
  EXPECT_FALSE(h);
  t.tick();
  h.reset();
  EXPECT_EQ(log->disposals, 1);
  EXPECT_TRUE(log->destroyed);
}

TEST_F(WebViewHandles, AMoveHandsTheViewOnAndAMoveOverAHeldViewDisposesIt) {
  std::shared_ptr<ViewLog> first, second;
  WebViewHandle a = make(first);
  WebViewHandle b(std::move(a));
  EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): a moved-from handle is empty
  EXPECT_TRUE(b);
  a.reset();
  EXPECT_EQ(first->disposals, 0);
  b = make(second);
  EXPECT_EQ(first->disposals, 1);
  EXPECT_EQ(second->disposals, 0);
  { WebViewHandle c(std::move(b)); }
  EXPECT_EQ(second->disposals, 1);
  t.tick();
  EXPECT_TRUE(first->destroyed);
  EXPECT_TRUE(second->destroyed);
}

TEST_F(WebViewHandles, AViewGivenToADiscardedOwnerIsDisposedAtOnce) {
  screen->discard();
  std::shared_ptr<ViewLog> log;
  WebViewHandle h = make(log);
  EXPECT_EQ(log->disposals, 1);
  EXPECT_FALSE(h);
}

}  // namespace
