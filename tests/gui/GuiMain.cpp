// Starts the toolkit once for the GUI tests; wx asserts and GTK warnings fail the test that caused them.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include "FrameFixture.h"

namespace {

GLogWriterOutput RecordWarnings(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
        for (gsize i = 0; i < count; ++i) {
            if (std::string(fields[i].key) == "MESSAGE") {
                GtkWarnings().push_back(static_cast<const char*>(fields[i].value));
            }
        }
    }
    return g_log_writer_default(level, fields, count, data);
}

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    ADD_FAILURE_AT(file.c_str(), line) << "wx assert in " << func << ": " << cond << " " << msg;
}

}  // namespace

int main(int argc, char** argv) {
    g_log_set_writer_func(RecordWarnings, nullptr, nullptr);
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
