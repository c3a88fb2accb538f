-- Altamira Audio: signal processors, amplifiers, wireless microphones and intercom
-- (fictional maker).
CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT, Manuf TEXT, Mod TEXT, Sysname TEXT, INs TEXT, OUTs TEXT,
  Power TEXT, Options TEXT, Type TEXT, Options_Hard TEXT, User TEXT, Comment TEXT, Width TEXT, Height TEXT, Depth TEXT);
CREATE TABLE Options (Manufacturer TEXT, Model TEXT, Comment TEXT, OptName TEXT);
CREATE TABLE Options_Hard (Manufacturer TEXT, Model TEXT, INs TEXT, OUTs TEXT, Comment TEXT, Power TEXT, OptName TEXT);

INSERT INTO Full_Table VALUES
 ('Altamira Audio', 'AX-1608', 'Altamira Audio', 'AX-1608', 'DSP',
  'AudioA:16_Phoenix 3.5(Mic/Line In)\AudioD:1_RJ45(Dante Primary)\AudioD:1_RJ45(Dante Secondary)\Sync:1_BNC(Word Clock)\CTRL:1_Phoenix 3.5(RS-232)\LAN:1_RJ45(Control)\PWR:1_IEC C14(Mains)',
  'AudioA:8_Phoenix 3.5(Line Out)\CTRL:4_Phoenix 3.5(Logic Out)',
  '60', 'AX-LIC-AEC16, AX-LIC-MATRIX', 'Audio DSP', 'AX-CARD-AEC8, AX-CARD-AES4', '',
  '16x8 conferencing DSP with Dante, 2 card slots', '483', '44', '300'),
 ('Altamira Audio', 'AP-4250', 'Altamira Audio', 'AP-4250', 'AMP',
  'AudioA:4_Phoenix 3.5(Line In)\AudioD:1_RJ45(Dante)\LAN:1_RJ45(Control)\PWR:1_IEC C20(Mains)',
  'AudioA:4_Phoenix 5.08(Speaker Out)', '650', '', 'Amplifier', '', '', '4 x 250 W installation amplifier, 70/100 V',
  '483', '88', '420'),
 ('Altamira Audio', 'AW-2R', 'Altamira Audio', 'AW-2R', 'WMR',
  'RF:2_BNC(Antenna In)\PWR:1_IEC C14(Mains)',
  'AudioA:2_XLR(Mic Out)\AudioD:1_RJ45(Dante)\RF:2_BNC(Antenna Cascade)', '15', '', 'Wireless Receiver', '', '',
  'Dual-channel UHF wireless microphone receiver', '483', '44', '240'),
 ('Altamira Audio', 'AC-2W', 'Altamira Audio', 'AC-2W', 'ICM',
  'Intercom:2_XLR 3-pin(Partyline)\LAN:1_RJ45(AoIP)', 'Intercom:2_XLR 3-pin(Partyline Loop)\AudioA:1_XLR 4-pin(Headset)',
  '30', '', 'Intercom Station', '', '', '2-channel intercom station, partyline and AoIP', '483', '44', '200'),
 ('Altamira Audio', 'AS-6C', 'Altamira Audio', 'AS-6C', 'SPK',
  'AudioA:1_Phoenix 5.08(Speaker In)', '', '0', '', 'Loudspeaker', '', '', '6.5" ceiling loudspeaker, 70/100 V taps',
  '240', '240', '190');

INSERT INTO Options VALUES
 ('Altamira Audio', 'AX-1608', 'Acoustic echo cancellation on 16 channels', 'AX-LIC-AEC16'),
 ('Altamira Audio', 'AX-1608', 'Automatic microphone mixer and matrix presets', 'AX-LIC-MATRIX');

INSERT INTO Options_Hard VALUES
 ('Altamira Audio', 'AX-1608', 'AudioA:8_Phoenix 3.5(AEC Mic In)', '', '8-channel mic input card with AEC', '6',
  'AX-CARD-AEC8'),
 ('Altamira Audio', 'AX-1608', 'AudioD:2_XLR(AES3 In)', 'AudioD:2_XLR(AES3 Out)', 'AES3 digital audio I/O card',
  '4,5', 'AX-CARD-AES4');

CREATE TABLE DSP (Model TEXT);
INSERT INTO DSP VALUES ('AX-1608');
CREATE TABLE Amplifiers (Model TEXT);
INSERT INTO Amplifiers VALUES ('AP-4250');
CREATE TABLE Wireless (Model TEXT);
INSERT INTO Wireless VALUES ('AW-2R');
CREATE TABLE Intercom (Model TEXT);
INSERT INTO Intercom VALUES ('AC-2W');
CREATE TABLE Loudspeakers (Model TEXT);
INSERT INTO Loudspeakers VALUES ('AS-6C');
