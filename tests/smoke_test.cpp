/*
 * Pins a vertex record at 15 bytes, which leaves no room for alignment padding.
 */
#include <gtest/gtest.h>

#include "model/export_records.h"

TEST(Records, SizesMatchTheFile) { EXPECT_EQ(sizeof(ExportVertex), 15u); }
