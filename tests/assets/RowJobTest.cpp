// A stock row's file work run as a job: what needs the window runs there in its place
// among the job's steps, and after an abort nothing it had to tell is lost.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "assets/AssetWindowFixture.h"
#include "assets/RowJob.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"

using RowJobTest = AssetWindowTest;

// With a BusyScope in force the job runs on another thread while its steps come back to the
// window's, and Run returns the job's own value, 7. The abort is requested before Run starts, yet
// both passes expect the same messages, steps and result.
TEST_F(RowJobTest, WhatNeedsTheWindowRunsThereInOrderAndNothingIsLostAfterAnAbort) {
  const std::thread::id window = std::this_thread::get_id();
  for (const bool abort : {false, true}) {
    SCOPED_TRACE(abort ? "aborted before the job" : "not aborted");
    const ProcedureScope procedure("RowJobCase");
    ui::BusyScope busy({.allowDialogs = true});
    if (abort) busy.RequestAbort();
    ui::Script script;
    script.Answer(ui::vbOK, "first").Answer(ui::vbOK, "RowJobCase").Answer(ui::vbOK, "last");
    std::vector<std::string> steps;
    // A job that never ran would leave jobOnWindow true and fail its check. stepsOnWindow can only
    // turn false, so the steps list is what proves that the step ran.
    bool jobOnWindow = true, stepsOnWindow = true;
    const int result = assets::RowJob::Run(converter::Kind::Native, [&](assets::RowJob& job) {
      jobOnWindow = std::this_thread::get_id() == window;
      job.Tell("first", ui::vbExclamation);
      // The error does not leave Step: it comes back as false and is told between the two Tell
      // messages, under the module given here and the procedure of the ProcedureScope above. The
      // job then goes on.
      EXPECT_FALSE(job.Step("frmAssets", [] { throw RuntimeError(errnum::kPathNotFound); }));
      EXPECT_TRUE(job.Step("frmAssets", [] {}));
      job.OnWindow([&] {
        stepsOnWindow = stepsOnWindow && std::this_thread::get_id() == window;
        steps.push_back("step");
      });
      job.Tell("last", ui::vbInformation);
      return 7;
    });
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(jobOnWindow);
    EXPECT_TRUE(stepsOnWindow);
    EXPECT_EQ(steps, std::vector<std::string>{"step"});
    EXPECT_EQ(script.Remaining(), 0u);
    // Three, not four: the step that succeeds shows nothing.
    ASSERT_EQ(script.Shown().size(), 3u);
    EXPECT_EQ(script.Shown()[0].text, "first");
    EXPECT_NE(script.Shown()[1].text.find("Module: frmAssets"), std::string::npos) << script.Shown()[1].text;
    EXPECT_EQ(script.Shown()[2].text, "last");
  }
}

// No BusyScope here, so Run calls the job on the caller's own thread, and Tell still shows its
// message.
TEST_F(RowJobTest, WithoutAGuardTheWorkRunsInPlace) {
  const std::thread::id window = std::this_thread::get_id();
  ui::Script script;
  script.Answer(ui::vbOK, "told");
  bool here = false;
  assets::RowJob::Run(converter::Kind::Native, [&](assets::RowJob& job) {
    here = std::this_thread::get_id() == window;
    job.Tell("told", ui::vbInformation);
    return 0;
  });
  EXPECT_TRUE(here);
  EXPECT_EQ(script.Remaining(), 0u);
}
