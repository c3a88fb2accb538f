#pragma once
// The values an equipment row carries besides its own columns (UTF-8 texts).
#include <string>

// A library parameter value of a device model (UTF-8 texts).
struct Parameter {
    std::string manufacturer;
    std::string model;
    std::string value;
    std::string name;
};

// A project attribute value of one placed device (UTF-8 texts).
struct ProjectAttribute {
    std::string sysname;
    std::string manufacturer;
    std::string model;
    std::string value;
    std::string name;
};
