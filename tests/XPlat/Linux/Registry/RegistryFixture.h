// A private configuration folder for each test: the registry store lives there while the test runs.
#pragma once
#include <gtest/gtest.h>
#include <string>

class RegistryFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::string StoreFile() const { return m_folder + "/quorumatic/registry.txt"; }
    std::string ReadStore() const;
    void WriteStore(const std::string& content) const;

    std::string m_folder;
    std::string m_savedConfigHome;
    bool m_hadConfigHome = false;
};
