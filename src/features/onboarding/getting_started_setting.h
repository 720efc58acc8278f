#pragma once

class AppDatabase;

// The Home setup checklist's hidden flag: "getting_started_hidden" holds "1" while
// the archer has hidden it. Bringing it back stores "0".
void bringBackGettingStarted(AppDatabase &db);
