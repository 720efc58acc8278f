"""Built-in 3D targets (model, animal, size class) and range targets (model, kind, notes)."""

TARGETS = {
    "BIGshot": [
        ("Real Wild 3D Pronghorn Antelope", "antelope"), ("Real Wild 3D Whitetail Buck", "deer"),
        ("Real Wild 3D Mule Deer", "deer"), ("Real Wild 3D Doe", "deer"), ("Pro Hunter 3D Buck", "deer"),
        ("Real Wild 3D Bedded Buck", "deer"), ("Real Wild 3D Black Bear", "bear"),
        ("Real Wild 3D Grizzly Bear", "bear"), ("Pro Hunter 3D Bear", "bear"), ("Real Wild 3D Turkey", "turkey"),
        ("Real Wild 3D Strutting Turkey", "turkey"), ("Real Wild 3D Wild Boar", "boar"),
        ("Real Wild 3D Elk", "elk"), ("Real Wild 3D Coyote", "coyote"), ("Pro Hunter 3D Antelope", "antelope"),
        ("Real Wild 3D Mountain Lion", "mountain lion"), ("Real Wild 3D Javelina", "javelina"),
        ("Real Wild 3D Bobcat", "bobcat"), ("Real Wild 3D Wolf", "wolf"), ("Real Wild 3D Moose", "moose"),
        ("Real Wild 3D Alligator", "alligator"), ("Real Wild 3D Caribou", "caribou"),
        ("Real Wild 3D African Lion", "lion"), ("Real Wild 3D Leopard", "leopard"), ("Real Wild 3D Zebra", "zebra"),
        ("Real Wild 3D Wildebeest", "wildebeest"), ("Real Wild 3D Kudu", "kudu"), ("Real Wild 3D Gemsbok", "gemsbok"),
        ("Real Wild 3D Springbok", "springbok"), ("Real Wild 3D Impala", "impala"), ("Real Wild 3D Eland", "eland"),
        ("Real Wild 3D Blackbuck", "blackbuck"), ("Real Wild 3D Himalayan Tahr", "tahr"),
        ("Real Wild 3D Markhor", "markhor"),
    ],
    "Delta McKenzie": [
        ("Pre-Rut Buck", "deer"), ("Rutting Buck", "deer"), ("Backyard Buck", "deer"), ("Bedded Buck", "deer"),
        ("Booner Buck", "deer"), ("Alert Deer", "deer"), ("Mule Deer", "deer"), ("Whitetail Buck", "deer"),
        ("Doe", "deer"), ("Hooligan Buck", "deer"), ("Grazing Buck", "deer"), ("Black Bear", "bear"),
        ("Grizzly Bear", "bear"), ("Standing Bear", "bear"), ("Bear Cub", "bear"), ("Brown Bear", "bear"),
        ("Walking Bear", "bear"), ("Polar Bear", "bear"), ("Strutter Turkey", "turkey"), ("Tom Turkey", "turkey"),
        ("Hen Turkey", "turkey"), ("Boar", "boar"), ("Russian Boar", "boar"), ("Hog", "boar"), ("Elk", "elk"),
        ("Bugling Elk", "elk"), ("Cow Elk", "elk"), ("Coyote", "coyote"), ("Hunting Coyote", "coyote"),
        ("Wolf", "wolf"), ("Howling Wolf", "wolf"), ("Pronghorn", "antelope"), ("Mountain Lion", "mountain lion"),
        ("Moose", "moose"), ("Bull Moose", "moose"), ("Caribou", "caribou"), ("Woodland Caribou", "caribou"),
        ("Javelina", "javelina"), ("Bobcat", "bobcat"), ("Fox", "fox"), ("Bighorn Sheep", "bighorn sheep"),
        ("Desert Bighorn", "bighorn sheep"), ("Dall Sheep", "dall sheep"), ("Mountain Goat", "mountain goat"),
        ("Billy Goat", "mountain goat"), ("Bison", "bison"), ("Aoudad", "aoudad sheep"), ("Red Stag", "red stag"),
        ("Fallow Deer", "fallow deer"), ("Axis Deer", "axis deer"), ("Sika Deer", "sika deer"),
        ("Raccoon", "raccoon"), ("Nilgai", "nilgai"),
    ],
    "GlenDel": [("Buck", "deer"), ("Full-Rut Buck", "deer"), ("Pre-Rut Buck", "deer")],
    "Morrell": [("Yellow Jacket 3D Deer", "deer")],
    "Rinehart": [
        ("Velociraptor", "dinosaur"), ("Woodland Buck", "deer"), ("Bedded Buck", "deer"), ("Big Buck", "deer"),
        ("Rutting Buck", "deer"), ("Jumbo Buck", "deer"), ("Whitetail Deer", "deer"), ("Mule Deer", "deer"),
        ("Alert Deer", "deer"), ("1/3 Scale Deer", "deer"), ("Doe", "deer"), ("Blacktail Deer", "deer"),
        ("Walking Buck", "deer"), ("Bedded Doe", "deer"), ("Signature Buck", "deer"), ("Woodland Bear", "bear"),
        ("Black Bear", "bear"), ("Grizzly Bear", "bear"), ("Sitting Bear", "bear"), ("Standing Grizzly", "bear"),
        ("Polar Bear", "bear"), ("Bear Cub", "bear"), ("Walking Bear", "bear"), ("Brown Bear", "bear"),
        ("Strutting Turkey", "turkey"), ("Jake Turkey", "turkey"), ("Hen Turkey", "turkey"), ("Gobbler", "turkey"),
        ("Feeding Turkey", "turkey"), ("Wild Boar", "boar"), ("Razorback", "boar"), ("Hog", "boar"),
        ("Woodland Elk", "elk"), ("Bull Elk", "elk"), ("Cow Elk", "elk"), ("Coyote", "coyote"),
        ("Howling Coyote", "coyote"), ("Gray Wolf", "wolf"), ("Timber Wolf", "wolf"), ("Pronghorn", "antelope"),
        ("Antelope", "antelope"), ("Mountain Lion", "mountain lion"), ("Cougar", "mountain lion"),
        ("Alligator", "alligator"), ("Gator", "alligator"), ("Moose", "moose"), ("Bull Moose", "moose"),
        ("Caribou", "caribou"), ("Javelina", "javelina"), ("Collared Peccary", "javelina"), ("Bobcat", "bobcat"),
        ("Lynx", "bobcat"), ("Red Fox", "fox"), ("Raccoon", "raccoon"), ("Rabbit", "rabbit"), ("Badger", "badger"),
        ("Wolverine", "wolverine"), ("T-Rex", "dinosaur"), ("Triceratops", "dinosaur"),
        ("Dilophosaurus", "dinosaur"), ("Zombie", "zombie"), ("Zombie Dog", "zombie"), ("Walker", "zombie"),
        ("Bigfoot", "bigfoot"), ("Sasquatch", "bigfoot"), ("Jackalope", "jackalope"), ("Squirrel", "squirrel"),
        ("Groundhog", "groundhog"), ("Skunk", "skunk"), ("Porcupine", "porcupine"), ("Beaver", "beaver"),
        ("Crocodile", "crocodile"), ("Kangaroo", "kangaroo"), ("Ostrich", "ostrich"), ("Snake", "snake"),
        ("Musk Ox", "musk ox"), ("Buffalo", "bison"), ("Pheasant", "pheasant"), ("Goose", "goose"),
        ("Hyena", "hyena"),
    ],
    "SRT": [
        ("Capybara", "capybara"), ("Wild Boar", "boar"), ("Ibex", "ibex"), ("Chamois", "chamois"),
        ("Warthog", "warthog"), ("Hyena", "hyena"), ("Red Deer Stag", "red stag"), ("Fox", "fox"),
        ("Squirrel", "squirrel"),
    ],
}

# Novelty and small-game shapes carry no ASA or IBO rings (nor, for most, a replaceable core).
NOVELTY_ANIMALS = {"dinosaur", "zombie", "bigfoot", "jackalope", "squirrel", "groundhog", "skunk", "porcupine",
                   "beaver", "crocodile", "kangaroo", "ostrich", "snake", "pheasant", "goose", "rabbit", "badger"}

# BIGshot's African and Asian game line is marked for ASA scoring only.
ASA_ONLY_MODELS = {"Real Wild 3D African Lion", "Real Wild 3D Leopard", "Real Wild 3D Zebra",
                   "Real Wild 3D Wildebeest", "Real Wild 3D Kudu", "Real Wild 3D Gemsbok", "Real Wild 3D Springbok",
                   "Real Wild 3D Impala", "Real Wild 3D Eland", "Real Wild 3D Blackbuck"}

# Length and height in inches of the targets whose size the makers publish.
DIMENSIONS = {
    ("BIGshot", "Real Wild 3D Pronghorn Antelope"): (44, 43), ("BIGshot", "Real Wild 3D Whitetail Buck"): (52, 46),
    ("BIGshot", "Real Wild 3D Mule Deer"): (56, 48), ("BIGshot", "Real Wild 3D Doe"): (48, 40),
    ("BIGshot", "Pro Hunter 3D Buck"): (46, 40), ("BIGshot", "Real Wild 3D Bedded Buck"): (42, 30),
    ("BIGshot", "Real Wild 3D Black Bear"): (50, 32), ("BIGshot", "Real Wild 3D Grizzly Bear"): (62, 40),
    ("BIGshot", "Pro Hunter 3D Bear"): (44, 28), ("BIGshot", "Real Wild 3D Turkey"): (24, 26),
    ("BIGshot", "Real Wild 3D Strutting Turkey"): (30, 28), ("BIGshot", "Real Wild 3D Wild Boar"): (46, 30),
    ("BIGshot", "Real Wild 3D Elk"): (72, 62), ("BIGshot", "Real Wild 3D Coyote"): (38, 28),
    ("BIGshot", "Pro Hunter 3D Antelope"): (40, 38), ("BIGshot", "Real Wild 3D Mountain Lion"): (60, 30),
    ("BIGshot", "Real Wild 3D Javelina"): (32, 20), ("BIGshot", "Real Wild 3D Bobcat"): (30, 20),
    ("BIGshot", "Real Wild 3D Wolf"): (48, 32), ("BIGshot", "Real Wild 3D Moose"): (80, 70),
    ("BIGshot", "Real Wild 3D Alligator"): (84, 16), ("BIGshot", "Real Wild 3D Caribou"): (66, 60),
    ("BIGshot", "Real Wild 3D African Lion"): (64, 40), ("BIGshot", "Real Wild 3D Leopard"): (56, 30),
    ("BIGshot", "Real Wild 3D Zebra"): (70, 56), ("BIGshot", "Real Wild 3D Wildebeest"): (68, 54),
    ("BIGshot", "Real Wild 3D Kudu"): (68, 60), ("BIGshot", "Real Wild 3D Gemsbok"): (62, 52),
    ("BIGshot", "Real Wild 3D Springbok"): (44, 38), ("BIGshot", "Real Wild 3D Impala"): (48, 42),
    ("BIGshot", "Real Wild 3D Eland"): (80, 64), ("BIGshot", "Real Wild 3D Blackbuck"): (44, 36),
    ("BIGshot", "Real Wild 3D Himalayan Tahr"): (50, 40), ("BIGshot", "Real Wild 3D Markhor"): (54, 46),
    ("GlenDel", "Buck"): (42, 36), ("GlenDel", "Full-Rut Buck"): (44, 38), ("GlenDel", "Pre-Rut Buck"): (42, 37),
    ("Morrell", "Yellow Jacket 3D Deer"): (36, 30), ("Delta McKenzie", "Bison"): (72, 52),
}

SIZE_CLASSES = {"BIGshot": "Real Wild full size", "Delta McKenzie": "Pro Series", "GlenDel": "Full size",
                "Morrell": "Yellow Jacket", "Rinehart": "Woodland", "SRT": "Group 2"}
SIZE_CLASS_OVERRIDES = {("BIGshot", "Pro Hunter 3D Buck"): "Pro Hunter", ("BIGshot", "Pro Hunter 3D Bear"): "Pro Hunter",
                        ("BIGshot", "Pro Hunter 3D Antelope"): "Pro Hunter", ("SRT", "Capybara"): "Group 3",
                        ("SRT", "Squirrel"): "Group 4", ("SRT", "Fox"): "Group 3", ("Rinehart", "1/3 Scale Deer"): "1/3 scale",
                        ("Rinehart", "Squirrel"): "Small game", ("Rinehart", "Rabbit"): "Small game"}

TARGET_SITES = {"BIGshot": "https://www.bigshottargets.com/", "Delta McKenzie": "https://www.deltamckenzie.com/",
                "GlenDel": "https://www.glendeltargets.com/", "Morrell": "https://www.morrelltargets.com/",
                "Rinehart": "https://www.rinehart3-d.com/", "SRT": "https://www.srt-targets.com/"}

RANGE_TARGETS = {
    "BIGshot": [
        ("Titan 24", "range", ""), ("Titan 30", "range", ""), ("Titan Extreme", "range", ""),
        ("Iron Man Personal 18", "range", ""), ("Iron Man 24", "range", ""), ("Tower 24", "range", ""),
        ("Hydra", "range", ""), ("Wrangler", "range", ""),
        ("Knife & Axe Throwing Target", "throwing", ""), ("Axe Throwing Board", "throwing", ""),
    ],
    "Morrell": [
        ("NASP Eternity School", "range", "Made for NASP school programs."), ("Eternity", "range", ""),
        ("Supreme Range", "range", ""), ("Weatherproof Supreme Range", "range", ""),
        ("Yellow Jacket YJ-425", "range", ""), ("Yellow Jacket Crossbow", "range", ""),
        ("Yellow Jacket MOD Pro 25 Series Buck + Turkey Wrap", "accessory",
         "A wrap for the MOD Pro 25 target, not a target itself."),
        ("Outdoor Range Field Point", "range", ""), ("High Roller", "range", ""),
        ("Axe Throwing Target", "throwing", ""), ("Target Stand", "other", "A stand for bag targets."),
    ],
}
