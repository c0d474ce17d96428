// Stands in for the main window's refresh in the dialog tests that open no main window of
// their own, and tells the test what it saw.
#include "accounting/counter_record.h"
#include "dialogs_fixture.h"
#include "screens/main_window.h"

void RefreshMainWindow() {
    dialogs_test::Refreshes& seen = dialogs_test::SeenRefreshes();
    ++seen.count;
    seen.periodTotal = counterRecord.periodTotal;
    HWND dialog = dialogs_test::CurrentDialog();
    seen.dialogStillOpen = dialog != nullptr && IsWindow(dialog);
}
