#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace vorlind::test {

// Names a table row's test after the row's `name` field.
struct CaseName {
    template <class Row>
    std::string operator()(const testing::TestParamInfo<Row>& row) const {
        std::string n = row.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    }
};

}  // namespace vorlind::test
