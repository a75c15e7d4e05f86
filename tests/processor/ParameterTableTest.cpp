#include "processor/ParamSpecs.h"

#include <gtest/gtest.h>

TEST (ParameterTable, Has68Rows)
{
    EXPECT_EQ (paramSpecs().size(), 68u);
}
