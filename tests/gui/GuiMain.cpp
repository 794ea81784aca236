// Starts the toolkit once for the GUI tests; wx asserts fail the test that caused them, and the toolkit's warnings
// are kept for the tests that look for them.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>

#include "FrameFixture.h"
#include "Toolkit.h"
#include "ui/Idle.h"

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    ADD_FAILURE_AT(file.c_str(), line) << "wx assert in " << func << ": " << cond << " " << msg;
}

}  // namespace

int main(int argc, char** argv) {
    WatchToolkit();
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // listing needs no display
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit: is DISPLAY set (run under xvfb-run)?\n");
        return 2;
    }
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    SendIdleEventsOnlyWhereAsked();  // as the program runs
    wxSetAssertHandler(FailOnAssert);
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
