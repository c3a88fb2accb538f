#pragma once
// Rows of a manufacturer's library file. Texts are UTF-8 byte strings.
#include <string>
#include <vector>

// One row of Options_Hard: an option card and what it adds to the device.
struct HardOption {
    std::string Manufacturer;
    std::string Model;
    std::string INs;   // connector list the card adds
    std::string OUTs;  // connector list the card adds
    std::string Comment;
    std::string Power;  // power the card adds, as text
    std::string OptName;
};

// One row of Options: a software option.
struct SoftOption {
    std::string Manufacturer;
    std::string Model;
    std::string Comment;
    std::string OptName;
};

// One model as read from Full_Table, plus what the callers set when they rebuild a
// placed device (IP, Location and the chosen options).
struct Device {
    std::string Manuf;
    std::string Mod;
    std::string Sysname;
    std::string INs;
    std::string OUTs;
    double Power = 0;
    std::string Options;
    std::string Type;
    std::string Options_Hard;
    std::string User;
    std::string Comment;
    std::string IP;
    std::string Location;
    std::vector<HardOption> HardOptions;
    std::vector<SoftOption> SoftOptions;
};

// One row of Full_Table held in memory for description look-ups.
struct DeviceCache {
    std::string Manufacturer;
    std::string Model;
    std::string Comment;
};

// One row of Options or Options_Hard held in memory for description look-ups.
struct OptionCache {
    std::string Manufacturer;
    std::string Model;
    std::string OptName;
    std::string Comment;
};

struct Dimensions {
    double Width = 0;
    double Height = 0;
    double Depth = 0;
};
