/*
 * Unhides the checklist by writing one setting; exceptions reach the caller.
 */
#include "features/onboarding/getting_started_setting.h"

#include "data/app_database.h"

void bringBackGettingStarted(AppDatabase &db)
{
    db.setSetting(QStringLiteral("getting_started_hidden"), QStringLiteral("0"));
}
