/*
 * Checks the Dutch texts for a download that runs, finishes, fails or ends under its temporary
 * name, with decimal commas in the amounts.
 */
#include "download/download_texts.h"

#include <gtest/gtest.h>

using namespace zelvani::download;

TEST(DownloadTexts, Table)
{
    EXPECT_EQ(progress_text("uitslagen.csv", 450, 1000), "uitslagen.csv wordt gedownload (45 %)");
    EXPECT_EQ(progress_text("uitslagen.csv", 1000, 1000), "uitslagen.csv wordt gedownload (100 %)");
    // An unknown size, or a server that sends more than it said: the amount so far.
    EXPECT_EQ(progress_text("film.mp4", 3'400'000, std::nullopt), "film.mp4 wordt gedownload (3,4 MB)");
    // More has arrived than the 1000 bytes announced, so no percentage is given. Units are
    // decimal: 1,260,000,000 bytes is 1.26 GB, rounded to 1,3.
    EXPECT_EQ(progress_text("film.mp4", 1'260'000'000, 1000), "film.mp4 wordt gedownload (1,3 GB)");
    EXPECT_EQ(progress_text("a.txt", 0, 0), "a.txt wordt gedownload (0,0 kB)");
    EXPECT_EQ(finished_text("uitslagen (1).csv"), "uitslagen (1).csv is gedownload");
    EXPECT_EQ(failed_text("uitslagen.csv"), "Downloaden van uitslagen.csv is mislukt.");
    EXPECT_EQ(kept_text("uitslagen.csv", ".uitslagen.csv.1a2b3c4d.part"),
              "uitslagen.csv is gedownload, maar kon die naam niet krijgen; het bestand heet "
              ".uitslagen.csv.1a2b3c4d.part");
}
