// Every ESC/Label media name and choice of the ESC/Label and colour settings reads from the
// string table.
#include "EscLabelStrings.h"
#include "ULocale.h"

#include <gtest/gtest.h>

// The loop asks only for some text behind each id, and the two exact comparisons after it then
// show that the table holds the expected English wording.
TEST(EscLabelStrings, EveryIdHasAnEnglishText) {
    // Written out by hand, so an id added to the header is covered only once it is added here too.
    const uint32_t ids[] = {IDS_MEDIA_PLAIN1,
                            IDS_MEDIA_PLAIN2,
                            IDS_MEDIA_PLAIN3,
                            IDS_MEDIA_MATTE1,
                            IDS_MEDIA_MATTE2,
                            IDS_MEDIA_MATTE3,
                            IDS_MEDIA_SYNTHETIC1,
                            IDS_MEDIA_SYNTHETIC2,
                            IDS_MEDIA_SYNTHETIC3,
                            IDS_MEDIA_GLOSSY1,
                            IDS_MEDIA_GLOSSY2,
                            IDS_MEDIA_GLOSSY3,
                            IDS_MEDIA_ROLL,
                            IDS_MEDIA_FANFOLD,
                            IDS_MEDIA_INTERNAL,
                            IDS_MEDIA_EXTERNAL,
                            IDS_MEDIA_GLOSSY_FILM1,
                            IDS_MEDIA_GLOSSY_FILM2,
                            IDS_MEDIA_GLOSSY_FILM3,
                            IDS_MEDIA_HIGH_GLOSSY1,
                            IDS_MEDIA_HIGH_GLOSSY2,
                            IDS_MEDIA_HIGH_GLOSSY3,
                            IDS_MEDIA_TEXTURE1,
                            IDS_MEDIA_TEXTURE2,
                            IDS_MEDIA_TEXTURE3,
                            IDS_MEDIA_WRISTBAND1,
                            IDS_MAINTENANCE_AUTOMATIC,
                            IDS_MAINTENANCE_MANUAL,
                            IDS_QUALITY_AUTOMATIC,
                            IDS_QUALITY_MAX_SPEED,
                            IDS_QUALITY_SPEED,
                            IDS_QUALITY_NORMAL,
                            IDS_QUALITY_QUALITY,
                            IDS_QUALITY_MAX_QUALITY,
                            IDS_CORRECTION_VIVID,
                            IDS_CORRECTION_STANDARD,
                            IDS_CORRECTION_ADJUSTMENT,
                            IDS_CORRECTION_ICM,
                            IDS_CORRECTION_NONE,
                            IDS_INTENT_PERCEPTUAL,
                            IDS_INTENT_SATURATION,
                            IDS_INTENT_RELATIVE,
                            IDS_INTENT_ABSOLUTE,
                            IDS_PROFILE_AUTOMATIC,
                            IDS_SPOT_COLOR_TABLE_NONE};
    // Built without naming a language, so the exact texts compared below rely on a default locale
    // answering in English.
    ULocale locale;
    // EXPECT rather than ASSERT keeps the loop going after a failure, so one run reports every id
    // that lacks a text, each by its number.
    for (uint32_t id : ids)
        EXPECT_FALSE(locale.GetString(id).IsEmpty()) << id;
    // Asks by the bare number, which pins the numbering itself: moving the constants and the table
    // together to new numbers would still satisfy the loop but fail here.
    EXPECT_EQ("Plain Paper 1", locale.GetString(10444).ToUtf8());
    // A swapped pair of rows would pass the loop, since both texts are non-empty; an exact text
    // catches it for this id.
    EXPECT_EQ("Automatic Selection", locale.GetString(IDS_PROFILE_AUTOMATIC).ToUtf8());
}
