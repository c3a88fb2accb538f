-- Vireo: video switching, displays, cameras and extenders (fictional maker).
-- Connector lists: entries "type:count_name(label" joined by backslashes.
CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT, Manuf TEXT, Mod TEXT, Sysname TEXT, INs TEXT, OUTs TEXT,
  Power TEXT, Options TEXT, Type TEXT, Options_Hard TEXT, User TEXT, Comment TEXT, Width TEXT, Height TEXT, Depth TEXT);
CREATE TABLE Options (Manufacturer TEXT, Model TEXT, Comment TEXT, OptName TEXT);
CREATE TABLE Options_Hard (Manufacturer TEXT, Model TEXT, INs TEXT, OUTs TEXT, Comment TEXT, Power TEXT, OptName TEXT);

INSERT INTO Full_Table VALUES
 ('Vireo', 'VMX-88', 'Vireo', 'VMX-88', 'VMX',
  'VideoD:8_HDMI(In)\AudioD:1_Toslink(SPDIF In)\CTRL:1_DB9(RS-232)\LAN:1_RJ45(Control)\PWR:1_IEC C14(Mains)',
  'VideoD:8_HDMI(Out)\AudioA:8_Phoenix 3.5(Audio Out)\CTRL:1_Phoenix 3.5(IR Out)',
  '48', 'VMX-LIC-DANTE, VMX-LIC-API', 'Matrix Switcher', 'VMX-IN-HDBT4, VMX-OUT-SDI4', '',
  '8x8 HDMI 2.0 matrix switcher, 2 card slots', '483', '88', '320'),
 ('Vireo', 'VMX-44S', 'Vireo', 'VMX-44S', 'VMX',
  'VideoD:4_HDMI(In)\VideoA:2_VGA(PC In)\AudioA:2_Jack 3.5(PC Audio)\CTRL:1_DB9(RS-232)\LAN:1_RJ45(Control)',
  'VideoD:4_HDMI(Out)\Hybrid:2_RJ45(HDBaseT Out)\AudioA:1_SPACE(SPACE\AudioA:4_Phoenix 3.5(Audio Out)',
  '24,5', '', 'Presentation Switcher', '', '', '4x4 scaling presentation switcher with HDBaseT outputs',
  '436', '44', '250'),
 ('Vireo', 'VD-55Q', 'Vireo', 'VD-55Q', 'DISP',
  'VideoD:3_HDMI(In)\VideoD:1_DP(DisplayPort In)\VideoA:1_VGA(PC In)\CTRL:1_Jack 3.5(RS-232)\LAN:1_RJ45(Network)\PWR:1_IEC C14(Mains)',
  'AudioA:1_Jack 3.5(Audio Out)', '145', 'VD-LIC-SIGNAGE', 'Display', '', '', '55" 4K professional display, 24/7',
  '1232', '710', '62'),
 ('Vireo', 'VC-30X', 'Vireo', 'VC-30X', 'CAM',
  'PoE:1_RJ45(PoE+ In)\Sync:1_BNC(Genlock)\CTRL:1_RJ45(VISCA RS-422)\PWR:1_DC 2.1(12V DC)',
  'VideoD:1_BNC(3G-SDI Out)\VideoD:1_HDMI(HDMI Out)\VideoA:1_BNC(CVBS Out)\LAN:1_RJ45(IP Stream)',
  '25.5', 'VC-LIC-NDI', 'PTZ Camera', '', '', 'PTZ camera, 30x optical zoom, SDI/HDMI/IP', '178', '196', '172'),
 ('Vireo', 'VF-TX1', 'Vireo', 'VF-TX1', 'FTX',
  'VideoD:1_HDMI(In)\Data:1_USB-B(USB Device)\CTRL:1_Phoenix 3.5(RS-232)',
  'Fibre:1_LC(Fibre Out)', '6', '', 'Extender', '', '', 'HDMI and USB over single-mode fibre, transmitter',
  '105', '25', '95'),
 ('Vireo', 'VF-RX1', 'Vireo', 'VF-RX1', 'FRX',
  'Fibre:1_LC(Fibre In)', 'VideoD:1_HDMI(Out)\Data:2_USB-A(USB Host)\CTRL:1_Phoenix 3.5(RS-232)',
  '6', '', 'Extender', '', '', 'HDMI and USB over single-mode fibre, receiver', '105', '25', '95');

INSERT INTO Options VALUES
 ('Vireo', 'VMX-88', 'Dante audio embedding and de-embedding licence', 'VMX-LIC-DANTE'),
 ('Vireo', 'VMX-88', 'Third-party control API licence', 'VMX-LIC-API'),
 ('Vireo', 'VD-55Q', 'Built-in signage player licence', 'VD-LIC-SIGNAGE'),
 ('Vireo', 'VC-30X', 'NDI streaming licence', 'VC-LIC-NDI');

INSERT INTO Options_Hard VALUES
 ('Vireo', 'VMX-88', 'Hybrid:4_RJ45(HDBaseT In)', '', '4-input HDBaseT receiver card, powers the transmitters',
  '12,5', 'VMX-IN-HDBT4'),
 ('Vireo', 'VMX-88', '', 'VideoD:4_BNC(12G-SDI Out)\Sync:1_BNC(Ref Loop)', '4-output 12G-SDI card', '8',
  'VMX-OUT-SDI4');

CREATE TABLE "Matrix Switchers" (Model TEXT);
INSERT INTO "Matrix Switchers" VALUES ('VMX-44S'), ('VMX-88');
CREATE TABLE Displays (Model TEXT);
INSERT INTO Displays VALUES ('VD-55Q');
CREATE TABLE Cameras (Model TEXT);
INSERT INTO Cameras VALUES ('VC-30X');
CREATE TABLE Extenders (Model TEXT);
INSERT INTO Extenders VALUES ('VF-RX1'), ('VF-TX1');
