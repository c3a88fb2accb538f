-- Northlake: network switches, control processors and touch panels (fictional maker).
CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT, Manuf TEXT, Mod TEXT, Sysname TEXT, INs TEXT, OUTs TEXT,
  Power TEXT, Options TEXT, Type TEXT, Options_Hard TEXT, User TEXT, Comment TEXT, Width TEXT, Height TEXT, Depth TEXT);
CREATE TABLE Options (Manufacturer TEXT, Model TEXT, Comment TEXT, OptName TEXT);
CREATE TABLE Options_Hard (Manufacturer TEXT, Model TEXT, INs TEXT, OUTs TEXT, Comment TEXT, Power TEXT, OptName TEXT);

INSERT INTO Full_Table VALUES
 ('Northlake', 'NL-S2428P', 'Northlake', 'NL-S2428P', 'NSW',
  'Fibre:4_SFP+(Uplink)\Data:1_USB-C(Console)\PWR:1_IEC C14(Mains)',
  'PoE:24_RJ45(Port)', '410', 'NL-LIC-L3', 'Network Switch', '', '',
  '24-port PoE+ managed switch, 4 SFP+ uplinks, 370 W PoE budget', '440', '44', '300'),
 ('Northlake', 'NL-CP4', 'Northlake', 'NL-CP4', 'CP',
  'LAN:1_RJ45(LAN)\PWR:1_DC 2.1(12V DC)',
  'CTRL:8_Phoenix 3.5(RS-232)\CTRL:8_Phoenix 3.5(IR)\CTRL:4_Phoenix 3.5(Relay)\Data:2_USB-A(USB Host)',
  '18', 'NL-LIC-BACNET', 'Control Processor', 'NL-CP4-IO8', '', 'Control processor, 8 serial, 8 IR, 4 relays',
  '436', '44', '210'),
 ('Northlake', 'NL-TP10', 'Northlake', 'NL-TP10', 'TP',
  'PoE:1_RJ45(PoE In)', '', '12.95', '', 'Touch Panel', '', '', '10" wall-mount touch panel', '262', '176', '40'),
 ('Northlake', 'NL-RFG2', 'Northlake', 'NL-RFG2', 'RFG',
  'LAN:1_RJ45(LAN)\PWR:1_DC 2.1(12V DC)', 'RF:2_RP-SMA(Antenna)', '5', '', 'Wireless Gateway', '', '',
  'Wireless gateway for battery keypads', '120', '30', '90');

INSERT INTO Options VALUES
 ('Northlake', 'NL-S2428P', 'Layer-3 routing licence', 'NL-LIC-L3'),
 ('Northlake', 'NL-CP4', 'BACnet/IP building integration licence', 'NL-LIC-BACNET');

INSERT INTO Options_Hard VALUES
 ('Northlake', 'NL-CP4', '', 'CTRL:8_Phoenix 3.5(Digital IO)', '8-channel digital I/O expansion card', '2,5',
  'NL-CP4-IO8');

CREATE TABLE Network (Model TEXT);
INSERT INTO Network VALUES ('NL-S2428P'), ('NL-RFG2');
CREATE TABLE Control (Model TEXT);
INSERT INTO Control VALUES ('NL-CP4'), ('NL-TP10');
