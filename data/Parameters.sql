-- The shared parameters database of the demo library: assignment templates, one
-- kit and a few library parameters.
CREATE TABLE Assignments (Family TEXT,Manufacturer TEXT,Model TEXT,Description TEXT);
CREATE TABLE EquipmentAssignments (Family TEXT,Description TEXT,Quantity TEXT);
CREATE TABLE IF NOT EXISTS Kits ( id INTEGER PRIMARY KEY AUTOINCREMENT, kit_title VARCHAR(250), kit_version VARCHAR(250));
CREATE TABLE IF NOT EXISTS KitsDevices ( id INTEGER PRIMARY KEY AUTOINCREMENT, kit_id VARCHAR(250), manufacturer VARCHAR(250), model VARCHAR(250), quantity VARCHAR(250));
CREATE TABLE IF NOT EXISTS KitsAdditional ( id INTEGER PRIMARY KEY AUTOINCREMENT, kit_id VARCHAR(250), description VARCHAR(250), quantity VARCHAR(250));
CREATE TABLE IF NOT EXISTS Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200));
CREATE TABLE IF NOT EXISTS Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer STRING, model STRING, value STRING, parameter INTEGER, FOREIGN KEY(parameter) REFERENCES Parameters(id));

INSERT INTO Assignments VALUES
 ('Mounting', 'Vireo', 'VD-55Q', 'Tilting wall bracket'),
 ('Mounting', 'Vireo', 'VC-30X', 'Wall bracket for PTZ camera'),
 ('Rack', 'Altamira Audio', 'AX-1608', 'Rear rack support'),
 ('Cabling', 'Northlake', 'NL-TP10', 'Back box for wall installation');

INSERT INTO EquipmentAssignments VALUES
 ('Microphones', 'Handheld transmitter', '2'),
 ('Microphones', 'Table gooseneck microphone', '4'),
 ('Cables', 'HDMI cable 2 m', '4'),
 ('Furniture', 'Lectern with cable tray', '1');

INSERT INTO Kits (kit_title, kit_version) VALUES ('Small meeting room', '1.0');
INSERT INTO KitsDevices (kit_id, manufacturer, model, quantity) VALUES
 ('1', 'Vireo', 'VD-55Q', '1'),
 ('1', 'Vireo', 'VC-30X', '1'),
 ('1', 'Altamira Audio', 'AX-1608', '1'),
 ('1', 'Northlake', 'NL-CP4', '1'),
 ('1', 'Northlake', 'NL-TP10', '1');
INSERT INTO KitsAdditional (kit_id, description, quantity) VALUES
 ('1', 'HDMI cable 2 m', '2'),
 ('1', 'Table connection box', '1');

INSERT INTO Parameters (parameter) VALUES ('Weight, kg'), ('Warranty, years'), ('Heat dissipation, BTU/h');
INSERT INTO Devices (manufacturer, model, value, parameter) VALUES
 ('Vireo', 'VD-55Q', '17.5', 1),
 ('Vireo', 'VD-55Q', '3', 2),
 ('Vireo', 'VD-55Q', '495', 3),
 ('Vireo', 'VMX-88', '6.2', 1),
 ('Altamira Audio', 'AX-1608', '5.1', 1),
 ('Altamira Audio', 'AX-1608', '5', 2),
 ('Altamira Audio', 'AP-4250', '14.8', 1);
