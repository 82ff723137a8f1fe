#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "hardening/Session.h"

namespace LumekAvatar::Testing {

// A test on one Session; skipped where the player cannot render.
class SessionTest : public ::testing::Test {
protected:
    virtual SessionOptions Options() const { return {}; }
    void SetUp() override {
        session = std::make_unique<Session>(Options());
        if (const auto reason = session->NoDisplay()) GTEST_SKIP() << *reason;
    }
    void TearDown() override { session.reset(); }

    std::unique_ptr<Session> session;
};

}  // namespace LumekAvatar::Testing
