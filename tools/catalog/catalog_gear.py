"""Built-in sights (for the sight pickers) and accessories (the gear list).

Sight rows: (model, type code, pins, pin sizes, dovetail, weight oz or None, axis adjust).
Type codes: T target slider, S single-pin slider, M multi-pin slider, F fixed multi-pin, R rangefinding.
"""

SIGHT_TYPES = {"T": "target slider", "S": "single-pin slider", "M": "multi-pin slider",
               "F": "fixed multi-pin", "R": "rangefinding"}

SIGHTS = {
    "Axcel": [
        ("Achieve XP", "T", 1, "scope", True, 12.8, True), ("Achieve CXL", "T", 1, "scope", True, 11.9, True),
        ("Achieve XP Carbon", "T", 1, "scope", True, 11.2, True),
        ("AccuTouch Carbon Pro Slider", "M", 3, ".010/.019", True, 10.5, True),
        ("AccuTouch Slider", "M", 3, ".019", True, 11.0, True), ("AccuHunter Plus", "M", 5, ".019", False, 9.6, True),
        ("Landslyde Plus", "M", 3, ".010/.019", True, 10.8, True), ("Landslyde", "S", 1, ".019", True, 9.9, True),
        ("Landslyde Picatinny", "S", 1, ".019", False, 10.2, True), ("Curve", "S", 1, ".010", True, 9.1, True),
        ("Driver", "S", 1, ".019", True, 8.7, False), ("Armortech HD", "F", 5, ".019", False, 7.6, True),
        ("Armortech Pro", "F", 5, ".010/.019", False, 8.0, True), ("RheoTech HD", "F", 5, ".019", False, 7.2, True),
        ("RheoTech Fixed-Pin", "F", 4, ".019", False, 6.9, True),
    ],
    "Black Gold": [
        ("Ascent Verdict", "M", 3, ".010/.019", True, 10.9, True), ("Ascent Verdict Pro", "M", 3, ".010", True, 11.3, True),
        ("Ascent Gold", "M", 3, ".019", True, 10.4, True), ("Ascent Tactical", "M", 3, ".019", True, 10.6, True),
        ("Ascent Bowhunter", "M", 5, ".019", True, 10.1, True), ("Ascent Big Sky", "M", 3, ".019", True, 11.5, True),
        ("Flash Point", "M", 5, ".019", False, 9.2, True), ("Dual Trac Flash Point", "M", 5, ".019", True, 12.0, True),
        ("Mountaineer", "M", 3, ".010/.019", True, 10.7, True), ("Rush", "M", 3, ".019", True, 9.8, False),
        ("Ascent Single Pin", "S", 1, ".019", True, 9.5, True), ("360 Slider", "S", 1, ".010", True, 10.0, True),
        ("Pro Hunter", "F", 5, ".019", False, 7.8, True), ("Widowmaker", "F", 5, ".019", False, 8.1, False),
    ],
    "Burris": [("Oracle 2 Rangefinding", "R", 1, None, False, 20.0, True)],
    "CBE": [
        ("Tek Hunter", "M", 3, ".019", True, 10.4, True), ("Tek Pro", "M", 3, ".010/.019", True, 10.9, True),
        ("Engage Hybrid", "M", 3, ".019", True, 9.9, True), ("Engage Lite", "M", 3, ".019", True, 8.8, False),
        ("Trek Pro", "S", 1, ".019", True, 9.7, True), ("Trek XL", "S", 1, ".019", True, 10.2, True),
        ("Sniper Pro", "S", 1, ".010", True, 9.5, True), ("Sniper Lite", "S", 1, ".019", True, 8.6, False),
        ("Vertex Target", "T", 1, "scope", True, 12.5, True), ("Avalanche", "T", 1, "scope", True, 13.1, True),
        ("Quad Lite", "F", 4, ".019", False, 6.8, False),
    ],
    "Copper John": [("Dead Nuts Pro", "T", 1, "scope", True, 13.4, True), ("ANTS Pro", "T", 1, "scope", True, 12.9, True)],
    "Fuse": [("Guardian", "M", 3, ".019", True, 9.4, False), ("Carbon Blade", "S", 1, ".019", True, 8.9, True),
             ("Gambit", "F", 5, ".019", False, 6.5, False)],
    "Garmin": [("Xero A1i Pro", "R", 1, None, False, 15.0, True), ("Xero A1i", "R", 1, None, False, 14.9, True)],
    "HHA": [
        ("Optimizer Lite Ultra", "S", 1, ".019", False, 10.0, True), ("Optimizer Lite X", "S", 1, ".019", False, 9.6, True),
        ("Optimizer Lite Cadet", "S", 1, ".019", False, 8.9, False),
        ("Optimizer Lite King Pin XL", "S", 1, ".019", False, 10.4, True),
        ("DS-XL 5519", "S", 1, ".019", True, 10.8, True), ("Optimizer Lite Ultra Dovetail", "S", 1, ".019", True, 10.6, True),
        ("Tetra Max", "M", 3, ".019", True, 10.9, True), ("Tetra RYZ", "M", 3, ".010/.019", True, 11.1, True),
        ("Brutus", "M", 5, ".019", False, 9.2, False), ("Sportsman 5500", "M", 5, ".019", False, 8.7, False),
    ],
    "IQ": [("Range Finding", "R", 5, ".019", False, 9.8, True)],
    "Option Archery": [
        ("Hunt 3 Pin", "M", 3, ".019", True, 9.8, True), ("Hunt 5 Pin", "M", 5, ".019", True, 10.1, True),
        ("Field Pro", "M", 3, ".010/.019", True, 10.6, True), ("Hunt Slider", "S", 1, ".019", True, 9.4, True),
        ("Target Pro", "T", 1, "scope", True, 12.2, True), ("Fixed 5 Pin", "F", 5, ".019", False, 7.3, True),
    ],
    "Shibuya": [("Ultima RC II", "T", 1, "scope", True, 11.6, True), ("Ultima CPX", "T", 1, "scope", True, 12.0, True)],
    "Shrewd": [("Atlas", "M", 3, ".010/.019", True, 10.3, True), ("Nomad", "S", 1, ".010", True, 9.0, True)],
    "Spot Hogg": [
        ("Fast Eddie", "M", 2, ".019", True, 10.2, True), ("Fast Eddie XL", "M", 2, ".019", True, 10.8, True),
        ("Hogg Father", "M", 5, ".019", True, 12.4, True), ("Boonie", "M", 3, ".019", False, 9.6, True),
        ("Real Deal", "M", 5, ".019", False, 10.6, True), ("Grinder", "M", 5, ".019", False, 10.9, True),
        ("Double Down", "M", 3, ".019", True, 11.0, True), ("Wrapped Hogg", "M", 5, ".019", False, 10.3, True),
        ("Tommy Hogg 5 Pin", "M", 5, ".019", True, 11.2, True), ("Tommy Hogg MRT, Single Pin", "S", 1, ".019", True, 10.1, True),
        ("Boonie Hogg Slider", "S", 1, ".019", True, 9.8, True), ("Hunter Hogg-It", "F", 5, ".019", False, 9.0, True),
        ("Hogg-It", "F", 5, ".019", False, 8.8, True),
    ],
    "Sure-Loc": [
        ("Supreme 550", "T", 1, "scope", True, 13.0, True), ("Challenger 400", "T", 1, "scope", True, 12.6, True),
        ("Lethal Weapon II", "M", 5, ".019", True, 11.4, True), ("Quest X", "M", 3, ".019", True, 10.2, True),
    ],
    "Trophy Ridge": [
        ("React One Pro", "S", 1, ".019", False, 9.1, True), ("React Trio Pro", "M", 3, ".019", False, 9.6, True),
        ("React H5", "M", 5, ".019", False, 8.4, True), ("Fix Series 5 Pin", "F", 5, ".019", False, 6.4, False),
    ],
    "Ultraview": [
        ("UV Slider", "S", 1, ".019", True, 9.3, True), ("UV Hunter", "F", 5, ".019", False, 7.0, True),
        ("UV3 Hunter", "M", 3, ".019", True, 10.0, True), ("UV3 XL", "M", 3, ".010/.019", True, 10.7, True),
    ],
}

SIGHT_SITES = {"Axcel": "https://www.axcelsights.com/", "Black Gold": "https://www.blackgoldsights.com/",
               "CBE": "https://www.custombowequipment.com/", "HHA": "https://www.hhasports.com/",
               "Spot Hogg": "https://www.spothogg.com/", "Garmin": "https://www.garmin.com/",
               "Burris": "https://www.burrisoptics.com/", "Shibuya": "https://www.shibuya-archery.com/"}

# Accessories by category (the catalog keeps categories in alphabetical order and brands
# in code-unit order inside a category). Rows: (brand, model, typical price in USD).
GEAR = {
    "mount": [("Bowtech", "CenterMass Quick Disconnect", 34.95)],
    "peep": [
        ("G5", "Meta Peep", 29.99), ("G5", "Meta Pro Peep", 34.99), ("Hamskea", "Hybrid Peep", 24.99),
        ("Hamskea", "Peep Housing", 19.99), ("Nock On", "Fine Line Peep", 21.99),
        ("October Mountain Products", "Tube Peep", 7.99), ("October Mountain Products", "Clarifier Peep", 14.99),
        ("Radical Archery Designs", "Super Deuce", 34.99), ("Radical Archery Designs", "Deuce", 29.99),
        ("Specialty Archery", "Super Peep", 24.99), ("Specialty Archery", "Hooded Super Peep", 29.99),
        ("Specialty Archery", "Field Peep", 19.99), ("Specialty Archery", "Pro Peep", 22.99),
        ("Vapor Trail", "Peep 3/16", 12.99), ("Vapor Trail", "Peep 1/4", 12.99),
    ],
    "quiver": [
        ("Bohning", "Quik Quiver 5", 39.99), ("Bohning", "Quik Quiver 3", 34.99), ("Bohning", "Hip Quiver", 29.99),
        ("Bohning", "Back Quiver", 44.99), ("Easton", "Flipside 3-Arrow", 39.99), ("Easton", "Deluxe Hip Quiver", 54.99),
        ("Easton", "Elite Hip Quiver", 89.99), ("Easton", "Field Quiver", 34.99),
        ("G5", "Head Loc 5-Arrow", 64.99), ("G5", "Head Loc 7-Arrow", 69.99), ("G5", "Head Loc 3-Arrow", 54.99),
        ("Kwikee", "Kwiver Kombo", 109.99), ("Kwikee", "Kwiver 4-Arrow", 79.99), ("Kwikee", "Kwiver 6-Arrow", 84.99),
        ("Kwikee", "Kwiver 8-Arrow", 94.99), ("Kwikee", "Kwiver 2-Piece Bowmount", 89.99),
        ("Kwikee", "Kwiver Takedown", 99.99), ("Spot Hogg", "Hogg-It Quiver Mount", 44.99),
        ("Spot Hogg", "Hogg Quiver 6-Arrow", 99.99), ("TightSpot", "5-Arrow", 179.99), ("TightSpot", "7-Arrow", 189.99),
        ("TightSpot", "5-Arrow Left Hand", 179.99), ("TightSpot", "7-Arrow Left Hand", 189.99),
        ("TightSpot", "Pivot Bracket", 39.99), ("TightSpot", "Carbon 5-Arrow", 229.99),
        ("TightSpot", "Carbon 7-Arrow", 239.99), ("Trophy Ridge", "Lite 5", 39.99), ("Trophy Ridge", "Lite 3", 34.99),
        ("Trophy Ridge", "Quick Release 5", 49.99), ("Trophy Ridge", "Tactic 5", 59.99),
        ("Trophy Ridge", "Tactic 3", 54.99), ("Trophy Ridge", "Cypher 5", 44.99),
    ],
    "release": [
        ("B3", "Hex", 219.99), ("B3", "Hex 3", 229.99), ("B3", "Hex 4", 229.99), ("B3", "Paradox", 249.99),
        ("B3", "Pinky", 189.99), ("B3", "Cobra", 139.99), ("B3", "Exodus", 149.99), ("B3", "Sweet Spot", 199.99),
        ("B3", "Hunt FX", 129.99), ("B3", "Ratchet", 109.99), ("B3", "Prime Time", 239.99), ("B3", "Rogue", 119.99),
        ("B3", "Boa", 99.99), ("B3", "Kono", 209.99),
        ("Carter", "Like Wow", 219.99), ("Carter", "Just B Cuz", 219.99), ("Carter", "Evolution", 239.99),
        ("Carter", "Evolution Plus", 259.99), ("Carter", "Quickie 1", 119.99), ("Carter", "Quickie 2", 124.99),
        ("Carter", "Insatiable", 219.99), ("Carter", "Chocolate Addiction", 229.99), ("Carter", "Solution", 209.99),
        ("Carter", "Target 1st", 229.99), ("Carter", "Wise Choice", 219.99),
        ("Carter", "Honey I Shrunk The Trigger", 199.99), ("Carter", "Lights Out", 179.99), ("Carter", "Cheeky", 189.99),
        ("Carter", "Match Point", 209.99), ("Carter", "Too Tuff", 219.99), ("Carter", "Addiction", 219.99),
        ("Carter", "Rx", 179.99), ("Carter", "Big Shot", 209.99), ("Carter", "Squeeze Me", 199.99),
        ("Carter", "It's Too Easy", 219.99), ("Carter", "Slingshot", 189.99),
        ("Spot Hogg", "Wiseguy", 149.99), ("Spot Hogg", "Whipsaw", 139.99), ("Spot Hogg", "Keeper", 169.99),
        ("Spot Hogg", "Wiseguy Buckle", 149.99), ("Spot Hogg", "Hammer", 159.99), ("Spot Hogg", "Cinch", 169.99),
        ("Spot Hogg", "Wiseguy Boa", 164.99), ("Spot Hogg", "Sixth Sense", 179.99),
        ("Stan", "Onnex", 229.99), ("Stan", "Onnex Plus", 249.99), ("Stan", "Element", 249.99),
        ("Stan", "Element Plus", 269.99), ("Stan", "PerfeX", 299.99), ("Stan", "PerfeX 360", 319.99),
        ("Stan", "SX2", 239.99), ("Stan", "SX3", 249.99), ("Stan", "Shootoff", 289.99), ("Stan", "BHFS", 239.99),
        ("Stan", "Micro", 209.99), ("Stan", "Black Magic", 279.99), ("Stan", "JH", 289.99),
        ("Stan", "Kingpin", 229.99), ("Stan", "Ignite", 199.99), ("Stan", "Onnex Pro", 259.99),
        ("Stan", "Sabre", 249.99), ("Stan", "MicroX", 219.99), ("Stan", "Element Torque", 279.99),
        ("Stan", "Shootoff Pro", 309.99),
        ("Tru-Fire", "Hardcore", 129.99), ("Tru-Fire", "Hardcore Max", 149.99),
        ("Tru-Fire", "Hardcore Revolution", 139.99), ("Tru-Fire", "Hardcore 4", 134.99), ("Tru-Fire", "Smoke", 69.99),
        ("Tru-Fire", "Smoke Max", 84.99), ("Tru-Fire", "Spark", 44.99), ("Tru-Fire", "Patriot", 39.99),
        ("Tru-Fire", "Edge", 59.99), ("Tru-Fire", "Bulldog", 79.99), ("Tru-Fire", "Synapse", 199.99),
        ("Tru-Fire", "Bolt", 54.99), ("Tru-Fire", "Nitrus", 99.99), ("Tru-Fire", "Speed", 64.99),
        ("Tru-Fire", "Fury", 59.99), ("Tru-Fire", "Hardcore Buckle Foldback", 139.99),
        ("Tru-Fire", "Edge Buckle Foldback", 69.99), ("Tru-Fire", "Sear", 189.99), ("Tru-Fire", "Fusion", 119.99),
        ("Tru-Fire", "Tru Grip", 49.99), ("Tru-Fire", "Hardcore Trigger", 149.99),
    ],
    "rest": [
        ("AAE", "Pro Rest", 149.99), ("AAE", "Freakshow", 139.99), ("AAE", "Max Pro", 99.99),
        ("Hamskea", "Hybrid Hunter Pro", 189.99), ("Hamskea", "Hybrid Target Pro", 199.99), ("Hamskea", "Epsilon", 219.99),
        ("Hamskea", "Trinity Hunter", 109.99), ("Hamskea", "Trinity Target", 119.99),
        ("Hamskea", "Hybrid Hunter Pro Micro-Tune", 209.99),
        ("QAD", "UltraRest HDX", 139.99), ("QAD", "Integrate MX", 179.99), ("QAD", "Integrate MXT", 189.99),
        ("QAD", "UltraRest Pro LD", 129.99), ("QAD", "Integrate Hunter", 169.99), ("QAD", "UltraRest Pro Series", 119.99),
        ("Ripcord", "Ace", 129.99), ("Ripcord", "Code Red", 119.99), ("Ripcord", "Max", 99.99),
        ("Saunders", "Flipper Rest", 9.99), ("Saunders", "Launcher Rest", 19.99),
        ("Trophy Ridge", "Propel", 89.99), ("Trophy Ridge", "Whisker Biscuit", 44.99), ("Trophy Ridge", "Captivate", 69.99),
        ("Trophy Taker", "Smackdown", 99.99), ("Trophy Taker", "Smackdown Pro", 119.99), ("Trophy Taker", "A-Tac", 79.99),
        ("Trophy Taker", "Spring Steel Pro", 59.99),
        ("Vapor Trail", "Limb Driver Pro V", 149.99), ("Vapor Trail", "Limb Driver", 119.99),
        ("Vapor Trail", "Gen V", 179.99), ("Vapor Trail", "Limb Driver BH", 129.99),
    ],
    "scope": [
        ("Black Gold", "Ascent Scope", 99.99), ("Black Gold", "Flash Point Scope", 89.99),
        ("Specialty Archery", "PSE Scope 35mm", 139.99), ("Specialty Archery", "Hunter Scope", 109.99),
        ("Specialty Archery", "Target Scope 42mm", 159.99), ("Specialty Archery", "Lens Kit", 79.99),
        ("Viper", "Scope Kit", 149.99), ("Viper", "Target Scope", 129.99), ("Viper", "Hunter Scope", 119.99),
    ],
    "sight": [
        ("Black Gold", "Ascent Verdict", 269.99), ("Black Gold", "Ascent Verdict Pro", 339.99),
        ("Black Gold", "Ascent Gold", 249.99), ("Black Gold", "Ascent Tactical", 259.99),
        ("Black Gold", "Ascent Bowhunter", 219.99), ("Black Gold", "Ascent Big Sky", 299.99),
        ("Black Gold", "Flash Point", 129.99), ("Black Gold", "Dual Trac Flash Point", 199.99),
        ("Black Gold", "Mountaineer", 239.99), ("Black Gold", "Rush", 169.99),
        ("Burris", "Oracle 2 Rangefinding", 699.99), ("Burris", "Oracle", 599.99),
        ("Dialed", "Archery Sight", 349.99), ("Dialed", "Hunting Sight", 379.99),
        ("Dialed", "Target Sight", 449.99), ("Dialed", "Micro Sight", 329.99),
        ("G5", "Optix XR2", 199.99), ("G5", "Optix XR", 179.99), ("G5", "Optix Mk II", 149.99),
        ("G5", "Optix Sight 5 Pin", 119.99), ("G5", "Optix Sight 3 Pin", 109.99),
        ("Garmin", "Xero A1i Pro", 1099.99), ("Garmin", "Xero A1i", 999.99), ("Garmin", "Xero A1", 899.99),
        ("HHA", "Optimizer Lite Ultra", 219.99), ("HHA", "Optimizer Lite X", 239.99),
        ("HHA", "Optimizer Lite Cadet", 169.99), ("HHA", "Optimizer Lite King Pin XL", 249.99),
        ("HHA", "DS-XL 5519", 229.99), ("HHA", "Optimizer Lite Ultra Dovetail", 259.99),
        ("HHA", "Tetra Max", 199.99), ("HHA", "Tetra RYZ", 229.99), ("HHA", "Brutus", 89.99),
        ("HHA", "Sportsman 5500", 79.99), ("HHA", "Optimizer Lite Tetra", 249.99), ("HHA", "Optimizer Lite 5510", 209.99),
        ("Specialty Archery", "Hunting Sight", 229.99), ("Specialty Archery", "Target Sight", 329.99),
        ("Specialty Archery", "Slider", 259.99), ("Specialty Archery", "Fixed Pin", 149.99),
        ("Spot Hogg", "Fast Eddie", 349.99), ("Spot Hogg", "Fast Eddie XL", 379.99), ("Spot Hogg", "Hogg Father", 299.99),
        ("Spot Hogg", "Boonie", 229.99), ("Spot Hogg", "Real Deal", 239.99), ("Spot Hogg", "Grinder", 259.99),
        ("Spot Hogg", "Double Down", 319.99), ("Spot Hogg", "Wrapped Hogg", 249.99),
        ("Spot Hogg", "Tommy Hogg 5 Pin", 299.99), ("Spot Hogg", "Tommy Hogg MRT, Single Pin", 329.99),
        ("Spot Hogg", "Boonie Hogg Slider", 269.99), ("Spot Hogg", "Hunter Hogg-It", 199.99),
        ("Spot Hogg", "Hogg-It", 189.99), ("Spot Hogg", "Hogg Father XL", 319.99),
        ("Trophy Ridge", "React One Pro", 179.99), ("Trophy Ridge", "React Trio Pro", 169.99),
        ("Trophy Ridge", "React H5", 129.99), ("Trophy Ridge", "Fix Series 5 Pin", 59.99),
        ("Trophy Ridge", "React One", 149.99), ("Trophy Ridge", "React Trio", 139.99),
        ("Trophy Ridge", "React H4", 119.99), ("Trophy Ridge", "Volt 5", 79.99), ("Trophy Ridge", "Hot Shot", 49.99),
        ("Trophy Ridge", "Joker", 39.99),
        ("Viper", "Venom", 249.99), ("Viper", "Venom XL", 279.99), ("Viper", "Diamond", 219.99),
        ("Viper", "Crossfire", 199.99), ("Viper", "Quick Silver", 179.99), ("Viper", "Chaos", 189.99),
        ("Viper", "Slider Pro", 259.99), ("Viper", "Fixed 5 Pin", 129.99),
    ],
    "stabilizer": [
        ("Bee Stinger", "Pro Hunter Maxx", 149.99), ("Bee Stinger", "Sport Hunter Xtreme", 69.99),
        ("Bee Stinger", "Premier Plus", 249.99), ("Bee Stinger", "MicroHex", 89.99),
        ("Conquest Archery", "Smacker", 159.99), ("Conquest Archery", "SBT Pro", 199.99),
        ("Fuse", "Carbon Blade", 79.99), ("Fuse", "Axis", 59.99),
        ("Last Chance Archery", "Hunting Stabilizer", 49.99),
        ("Mathews", "Flatback", 129.99), ("Mathews", "Stabilizer 8 in", 99.99),
        ("Stokerized", "Hunter", 119.99), ("Stokerized", "Xtreme Hunter", 139.99), ("Stokerized", "Magnum", 159.99),
    ],
}

STRING_BOWS = ["Hoyt RX-9", "Hoyt Ventum 33", "Mathews Lift 33", "Mathews Phase4 29", "PSE Mach 34",
               "Bowtech Solution SS", "Elite Varos", "Prime Revex 4", "Bear Redeem", "Darton Sequel ST2"]

STRINGS = (
    [("60X Custom Strings", b + " String & Cables", 139.99) for b in STRING_BOWS]
    + [("America's Best Bowstrings", b + " String & Cables", 129.99) for b in STRING_BOWS]
    + [("BCY", m, p) for m, p in [("452X String Material", 32.99), ("8125G String Material", 29.99),
                                 ("X99 Cable Material", 34.99), ("Trophy String Material", 27.99),
                                 ("Halo Serving", 19.99), ("3D Serving", 17.99)]]
    + [("Brownell", m, p) for m, p in [("Fury String Material", 29.99), ("Xcel String Material", 26.99),
                                      ("Dynaflight 97", 22.99), ("Nock Point Serving", 9.99)]]
    + [("GAS Bowstrings", b + " String Set", 149.99) for b in STRING_BOWS]
    + [("Hoyt", "Factory String Set " + m, 119.99) for m in
       ["Carbon RX-9", "Ventum 33", "Alpha AX-2 29", "RX-8", "Concept X 37", "Torrex XT"]]
    + [("Q2i", m, p) for m, p in [("Speed String Set", 109.99), ("Endurance String Set", 119.99),
                                 ("Target String Set", 129.99), ("Serving Kit", 24.99)]]
    + [("ThreadZ", "Custom String Set " + m, 129.99) for m in ["Mathews", "Hoyt", "PSE", "Bowtech", "Elite"]]
    + [("Vapor Trail", m, p) for m, p in [("VTX String Set", 129.99), ("Pro Series String Set", 139.99),
                                         ("VTX Target String Set", 149.99), ("Bowstring Serving", 14.99),
                                         ("Custom Cable Set", 89.99)]]
)
GEAR["string"] = STRINGS

GEAR_SITES = {"Bowtech": "https://www.bowtecharchery.com/", "Hoyt": "https://hoyt.com/", "Mathews": "https://www.mathewsinc.com/"}
