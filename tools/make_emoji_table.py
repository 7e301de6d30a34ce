#!/usr/bin/python3
"""Writes src/ui/emoji_table.inc, the program's emoji table, from the row
names below (index order; "*" marks rows whose text ends in U+FE0F).

A row's code point is the one whose Unicode character name, lower-cased with
spaces and hyphens turned into underscores, is the row's name; the few short
names are given explicitly. Run with Debian's python3 (its unicodedata knows
Unicode 14): /usr/bin/python3 tools/make_emoji_table.py > src/ui/emoji_table.inc
"""
import sys
import unicodedata

ROWS = """
copyright_sign* registered_sign* double_exclamation_mark* exclamation_question_mark*
trade_mark_sign* information_source* left_right_arrow* up_down_arrow* north_west_arrow*
north_east_arrow* south_east_arrow* south_west_arrow* leftwards_arrow_with_hook*
rightwards_arrow_with_hook* keyboard* eject_symbol*
black_right_pointing_double_triangle_with_vertical_bar*
black_left_pointing_double_triangle_with_vertical_bar*
black_right_pointing_triangle_with_double_vertical_bar* stopwatch* timer_clock*
double_vertical_bar* black_square_for_stop* black_circle_for_record*
circled_latin_capital_letter_m* black_small_square* white_small_square*
black_right_pointing_triangle* black_left_pointing_triangle* white_medium_square*
black_medium_square* black_sun_with_rays* cloud* umbrella* snowman* comet* black_telephone*
ballot_box_with_check* shamrock* white_up_pointing_index* skull_and_crossbones*
radioactive_sign* biohazard_sign* orthodox_cross* star_and_crescent* peace_symbol* yin_yang*
wheel_of_dharma* white_frowning_face* white_smiling_face* female_sign* male_sign*
black_chess_pawn* black_spade_suit* black_club_suit* black_heart_suit* black_diamond_suit*
hot_springs* black_universal_recycling_symbol* permanent_paper_sign* hammer_and_pick*
crossed_swords* staff_of_aesculapius* scales* alembic* gear* atom_symbol* fleur_de_lis*
warning_sign* coffin* funeral_urn* thunder_cloud_and_rain* pick* helmet_with_white_cross*
chains* shinto_shrine* mountain* umbrella_on_ground* ferry* skier* ice_skate* person_with_ball*
black_scissors* airplane* envelope* victory_hand* writing_hand* pencil* black_nib*
heavy_check_mark* heavy_multiplication_x* latin_cross* star_of_david* eight_spoked_asterisk*
eight_pointed_black_star* snowflake* sparkle* heavy_heart_exclamation_mark_ornament*
heavy_black_heart* black_rightwards_arrow* arrow_pointing_rightwards_then_curving_upwards*
arrow_pointing_rightwards_then_curving_downwards* leftwards_black_arrow* upwards_black_arrow*
downwards_black_arrow* wavy_dash* part_alternation_mark* circled_ideograph_congratulation*
circled_ideograph_secret* mahjong_tile_red_dragon playing_card_black_joker negative_squared_ab
squared_cl squared_cool squared_free squared_id squared_new squared_ng squared_ok squared_sos
squared_up_with_exclamation_mark squared_vs squared_katakana_koko
squared_cjk_unified_ideograph_7121 squared_cjk_unified_ideograph_6307
squared_cjk_unified_ideograph_7981 squared_cjk_unified_ideograph_7a7a
squared_cjk_unified_ideograph_5408 squared_cjk_unified_ideograph_6e80
squared_cjk_unified_ideograph_6709 squared_cjk_unified_ideograph_7533
squared_cjk_unified_ideograph_5272 squared_cjk_unified_ideograph_55b6
circled_ideograph_advantage circled_ideograph_accept cyclone foggy closed_umbrella
night_with_stars sunrise_over_mountains sunrise cityscape_at_dusk sunset_over_buildings rainbow
bridge_at_night water_wave volcano milky_way earth_globe_europe_africa earth_globe_americas
earth_globe_asia_australia globe_with_meridians new_moon_symbol waxing_crescent_moon_symbol
first_quarter_moon_symbol waxing_gibbous_moon_symbol full_moon_symbol waning_gibbous_moon_symbol
last_quarter_moon_symbol waning_crescent_moon_symbol crescent_moon new_moon_with_face
first_quarter_moon_with_face last_quarter_moon_with_face full_moon_with_face sun_with_face
glowing_star shooting_star hot_dog taco burrito chestnut seedling evergreen_tree deciduous_tree
palm_tree cactus tulip cherry_blossom rose hibiscus sunflower blossom ear_of_maize ear_of_rice
herb four_leaf_clover maple_leaf fallen_leaf leaf_fluttering_in_wind mushroom tomato aubergine
grapes melon watermelon tangerine lemon banana pineapple red_apple green_apple pear peach
cherries strawberry hamburger slice_of_pizza meat_on_bone poultry_leg rice_cracker rice_ball
cooked_rice curry_and_rice steaming_bowl spaghetti bread french_fries roasted_sweet_potato dango
oden sushi fried_shrimp fish_cake_with_swirl_design soft_ice_cream shaved_ice ice_cream doughnut
cookie chocolate_bar candy lollipop custard honey_pot shortcake bento_box pot_of_food cooking
fork_and_knife teacup_without_handle sake_bottle_and_cup wine_glass cocktail_glass
tropical_drink beer_mug clinking_beer_mugs baby_bottle bottle_with_popping_cork popcorn ribbon
wrapped_present birthday_cake jack_o_lantern christmas_tree father_christmas fireworks
firework_sparkler balloon party_popper confetti_ball tanabata_tree crossed_flags pine_decoration
japanese_dolls carp_streamer wind_chime moon_viewing_ceremony school_satchel graduation_cap
carousel_horse ferris_wheel roller_coaster fishing_pole_and_fish microphone movie_camera cinema
headphone artist_palette top_hat circus_tent ticket clapper_board performing_arts video_game
direct_hit slot_machine billiards game_die bowling flower_playing_cards musical_note
multiple_musical_notes saxophone guitar musical_keyboard trumpet violin musical_score
running_shirt_with_sash tennis_racquet_and_ball ski_and_ski_boot basketball_and_hoop
chequered_flag snowboarder runner surfer sports_medal trophy horse_racing american_football
rugby_football swimmer weight_lifter golfer cricket_bat_and_ball volleyball
field_hockey_stick_and_ball ice_hockey_stick_and_puck table_tennis_paddle_and_ball
house_building house_with_garden office_building japanese_post_office european_post_office
hospital bank automated_teller_machine hotel love_hotel convenience_store school
department_store factory izakaya_lantern japanese_castle european_castle waving_black_flag
badminton_racquet_and_shuttlecock bow_and_arrow amphora rat mouse ox water_buffalo cow tiger
leopard rabbit cat dragon crocodile whale snail snake horse ram goat sheep monkey rooster
chicken dog pig boar elephant octopus spiral_shell bug ant honeybee lady_beetle fish
tropical_fish blowfish turtle hatching_chick baby_chick front_facing_baby_chick bird penguin
koala poodle dromedary_camel bactrian_camel dolphin tiger_face rabbit_face dragon_face
spouting_whale monkey_face frog_face hamster_face wolf_face bear_face panda_face pig_nose
paw_prints eyes ear nose mouth tongue white_up_pointing_backhand_index
white_down_pointing_backhand_index white_left_pointing_backhand_index
white_right_pointing_backhand_index fisted_hand_sign waving_hand_sign ok_hand_sign
thumbs_up_sign thumbs_down_sign clapping_hands_sign open_hands_sign crown womans_hat eyeglasses
necktie t_shirt jeans dress kimono bikini womans_clothes purse handbag pouch mans_shoe
athletic_shoe high_heeled_shoe womans_sandal womans_boots footprints bust_in_silhouette
busts_in_silhouette boy girl man woman family man_and_woman_holding_hands two_men_holding_hands
two_women_holding_hands police_officer woman_with_bunny_ears bride_with_veil
person_with_blond_hair man_with_gua_pi_mao man_with_turban older_man older_woman baby
construction_worker princess japanese_ogre japanese_goblin ghost baby_angel
extraterrestrial_alien alien_monster imp skull information_desk_person guardsman dancer lipstick
nail_polish face_massage haircut barber_pole syringe pill kiss_mark love_letter ring gem_stone
kiss bouquet couple_with_heart wedding beating_heart broken_heart two_hearts sparkling_heart
growing_heart heart_with_arrow blue_heart green_heart yellow_heart purple_heart
heart_with_ribbon revolving_hearts heart_decoration diamond_shape_with_a_dot_inside
electric_light_bulb anger_symbol bomb sleeping_symbol collision_symbol splashing_sweat_symbol
droplet dash_symbol pile_of_poo flexed_biceps dizzy_symbol speech_balloon thought_balloon
white_flower hundred_points_symbol money_bag currency_exchange heavy_dollar_sign credit_card
banknote_with_yen_sign banknote_with_dollar_sign banknote_with_euro_sign
banknote_with_pound_sign money_with_wings chart_with_upwards_trend_and_yen_sign seat
personal_computer briefcase minidisc floppy_disk optical_disc dvd file_folder open_file_folder
page_with_curl page_facing_up calendar tear_off_calendar card_index chart_with_upwards_trend
chart_with_downwards_trend bar_chart clipboard pushpin round_pushpin paperclip straight_ruler
triangular_ruler bookmark_tabs ledger notebook notebook_with_decorative_cover closed_book
open_book green_book blue_book orange_book books name_badge scroll memo telephone_receiver pager
fax_machine satellite_antenna public_address_loudspeaker cheering_megaphone outbox_tray
inbox_tray package e_mail_symbol incoming_envelope envelope_with_downwards_arrow_above
closed_mailbox_with_lowered_flag closed_mailbox_with_raised_flag open_mailbox_with_raised_flag
open_mailbox_with_lowered_flag postbox postal_horn newspaper mobile_phone
mobile_phone_with_rightwards_arrow_at_left vibration_mode mobile_phone_off no_mobile_phones
antenna_with_bars camera camera_with_flash video_camera television radio videocassette
prayer_beads twisted_rightwards_arrows clockwise_rightwards_and_leftwards_open_circle_arrows
clockwise_rightwards_and_leftwards_open_circle_arrows_with_circled_one_overlay
clockwise_downwards_and_upwards_open_circle_arrows
anticlockwise_downwards_and_upwards_open_circle_arrows low_brightness_symbol
high_brightness_symbol speaker_with_cancellation_stroke speaker speaker_with_one_sound_wave
speaker_with_three_sound_waves battery electric_plug left_pointing_magnifying_glass
right_pointing_magnifying_glass lock_with_ink_pen closed_lock_with_key key lock open_lock bell
bell_with_cancellation_stroke bookmark link_symbol radio_button back_with_leftwards_arrow_above
end_with_leftwards_arrow_above on_with_exclamation_mark_with_left_right_arrow_above
soon_with_rightwards_arrow_above top_with_upwards_arrow_above no_one_under_eighteen_symbol
input_symbol_for_latin_capital_letters input_symbol_for_latin_small_letters
input_symbol_for_numbers input_symbol_for_symbols input_symbol_for_latin_letters fire
electric_torch wrench hammer nut_and_bolt hocho pistol microscope telescope crystal_ball
six_pointed_star_with_middle_dot japanese_symbol_for_beginner trident_emblem black_square_button
white_square_button large_red_circle large_blue_circle large_orange_diamond large_blue_diamond
small_orange_diamond small_blue_diamond up_pointing_red_triangle down_pointing_red_triangle
up_pointing_small_red_triangle down_pointing_small_red_triangle kaaba mosque synagogue
menorah_with_nine_branches clock_face_one_oclock clock_face_two_oclock clock_face_three_oclock
clock_face_four_oclock clock_face_five_oclock clock_face_six_oclock clock_face_seven_oclock
clock_face_eight_oclock clock_face_nine_oclock clock_face_ten_oclock clock_face_eleven_oclock
clock_face_twelve_oclock clock_face_one_thirty clock_face_two_thirty clock_face_three_thirty
clock_face_four_thirty clock_face_five_thirty clock_face_six_thirty clock_face_seven_thirty
clock_face_eight_thirty clock_face_nine_thirty clock_face_ten_thirty clock_face_eleven_thirty
clock_face_twelve_thirty man_in_business_suit_levitating sleuth_or_spy man_dancing
raised_hand_with_fingers_splayed reversed_hand_with_middle_finger_extended
raised_hand_with_part_between_middle_and_ring_fingers black_heart mount_fuji tokyo_tower
statue_of_liberty silhouette_of_japan moyai grinning_face grinning_face_with_smiling_eyes
face_with_tears_of_joy smiling_face_with_open_mouth
smiling_face_with_open_mouth_and_smiling_eyes smiling_face_with_open_mouth_and_cold_sweat
smiling_face_with_open_mouth_and_tightly_closed_eyes smiling_face_with_halo
smiling_face_with_horns winking_face smiling_face_with_smiling_eyes
face_savouring_delicious_food relieved_face smiling_face_with_heart_shaped_eyes
smiling_face_with_sunglasses smirking_face neutral_face expressionless_face unamused_face
face_with_cold_sweat pensive_face confused_face confounded_face kissing_face
kissing_face_with_smiling_eyes kissing_face_with_closed_eyes face_with_stuck_out_tongue
face_with_stuck_out_tongue_and_winking_eye face_with_stuck_out_tongue_and_tightly_closed_eyes
disappointed_face worried_face angry_face pouting_face crying_face persevering_face
face_with_look_of_triumph disappointed_but_relieved_face frowning_face_with_open_mouth
anguished_face fearful_face weary_face sleepy_face tired_face grimacing_face loudly_crying_face
face_with_open_mouth hushed_face face_with_open_mouth_and_cold_sweat face_screaming_in_fear
astonished_face flushed_face sleeping_face dizzy_face face_without_mouth face_with_medical_mask
grinning_cat_face_with_smiling_eyes cat_face_with_tears_of_joy smiling_cat_face_with_open_mouth
smiling_cat_face_with_heart_shaped_eyes cat_face_with_wry_smile
kissing_cat_face_with_closed_eyes pouting_cat_face crying_cat_face weary_cat_face
slightly_frowning_face slightly_smiling_face upside_down_face face_with_rolling_eyes
face_with_no_good_gesture face_with_ok_gesture person_bowing_deeply see_no_evil_monkey
hear_no_evil_monkey speak_no_evil_monkey happy_person_raising_one_hand
person_raising_both_hands_in_celebration person_frowning person_with_pouting_face
person_with_folded_hands rocket helicopter steam_locomotive railway_car high_speed_train
high_speed_train_with_bullet_nose train metro light_rail station tram tram_car bus oncoming_bus
trolleybus bus_stop minibus ambulance fire_engine police_car oncoming_police_car taxi
oncoming_taxi automobile oncoming_automobile recreational_vehicle delivery_truck
articulated_lorry tractor monorail mountain_railway suspension_railway mountain_cableway
aerial_tramway ship rowboat speedboat horizontal_traffic_light vertical_traffic_light
construction_sign police_cars_revolving_light triangular_flag_on_post door no_entry_sign
smoking_symbol no_smoking_symbol put_litter_in_its_place_symbol do_not_litter_symbol
potable_water_symbol non_potable_water_symbol bicycle no_bicycles bicyclist mountain_bicyclist
pedestrian no_pedestrians children_crossing mens_symbol womens_symbol restroom baby_symbol
toilet water_closet shower bath bathtub passport_control customs baggage_claim left_luggage
sleeping_accommodation place_of_worship octagonal_sign shopping_trolley hindu_temple
airplane_departure airplane_arriving scooter motor_scooter canoe sled flying_saucer skateboard
auto_rickshaw large_orange_circle large_yellow_circle large_green_circle large_purple_circle
large_brown_circle large_red_square large_blue_square large_orange_square large_yellow_square
large_green_square large_purple_square large_brown_square white_heart brown_heart pinching_hand
zipper_mouth_face money_mouth_face face_with_thermometer nerd_face thinking_face
face_with_head_bandage robot_face hugging_face sign_of_the_horns call_me_hand
raised_back_of_hand left_facing_fist right_facing_fist handshake
hand_with_index_and_middle_fingers_crossed i_love_you_hand_sign face_with_cowboy_hat clown_face
nauseated_face rolling_on_the_floor_laughing drooling_face lying_face face_palm sneezing_face
face_with_one_eyebrow_raised grinning_face_with_star_eyes
grinning_face_with_one_large_and_one_small_eye face_with_finger_covering_closed_lips
serious_face_with_symbols_covering_mouth smiling_face_with_smiling_eyes_and_hand_covering_mouth
face_with_open_mouth_vomiting shocked_face_with_exploding_head pregnant_woman breast_feeding
palms_up_together selfie prince man_in_tuxedo mother_christmas shrug person_doing_cartwheel
juggling fencer wrestlers water_polo handball diving_mask wilted_flower drum_with_drumsticks
clinking_glasses tumbler_glass spoon goal_net first_place_medal second_place_medal
third_place_medal boxing_glove martial_arts_uniform curling_stone lacrosse_stick_and_ball
softball flying_disc croissant avocado cucumber bacon potato carrot baguette_bread green_salad
shallow_pan_of_food stuffed_flatbread egg glass_of_milk peanuts kiwifruit pancakes dumpling
fortune_cookie takeout_box chopsticks bowl_with_spoon cup_with_straw coconut broccoli pie
pretzel cut_of_meat sandwich canned_food leafy_green mango moon_cake bagel
smiling_face_with_smiling_eyes_and_three_hearts yawning_face face_with_party_horn_and_party_hat
face_with_uneven_eyes_and_wavy_mouth overheated_face freezing_face face_with_pleading_eyes sari
lab_coat goggles hiking_boot flat_shoe crab lion_face scorpion turkey unicorn_face eagle duck
bat shark owl fox_face butterfly deer gorilla lizard rhinoceros shrimp squid giraffe_face
zebra_face hedgehog sauropod t_rex cricket kangaroo llama peacock hippopotamus parrot raccoon
lobster mosquito microbe badger swan sloth otter orangutan skunk flamingo oyster guide_dog
probing_cane emoji_component_red_hair emoji_component_curly_hair emoji_component_bald
emoji_component_white_hair bone leg foot tooth superhero supervillain safety_vest
ear_with_hearing_aid motorized_wheelchair manual_wheelchair mechanical_arm mechanical_leg
cheese_wedge cupcake salt_shaker beverage_box garlic onion falafel waffle butter mate_drink
ice_cube standing_person kneeling_person deaf_person face_with_monocle adult child older_adult
bearded_person person_with_headscarf person_in_steamy_room person_climbing
person_in_lotus_position mage fairy vampire merperson elf genie zombie brain orange_heart
billed_cap scarf gloves coat socks red_gift_envelope firecracker jigsaw_puzzle_piece test_tube
petri_dish dna_double_helix compass abacus fire_extinguisher toolbox brick magnet luggage
lotion_bottle spool_of_thread ball_of_yarn safety_pin teddy_bear broom basket roll_of_paper
bar_of_soap sponge receipt nazar_amulet ballet_shoes one_piece_swimsuit briefs shorts
drop_of_blood adhesive_bandage stethoscope yo_yo kite parachute ringed_planet chair razor axe
diya_lamp banjo fist sparkles star zap coin sword* shield* beetle spider* coffee anchor tent
desert* island* check x question exclamation hourglass salute sand
"""

# Rows whose names are not the character's own.
SHORT_NAMES = {
    341: 0x1F42D, 344: 0x1F42E, 348: 0x1F431, 354: 0x1F434, 361: 0x1F436, 362: 0x1F437,
    475: 0x1F618, 1108: 0x270A, 1110: 0x2B50, 1111: 0x26A1, 1113: 0x1F5E1, 1117: 0x2615,
    1121: 0x1F3DD, 1122: 0x2705, 1123: 0x274C, 1124: 0x2753, 1125: 0x2757, 1127: 0x1FAE1,
    1128: 0x23F3,
}
ROW_COUNT = 1129
ORDERED_ROWS = 1108  # rows before the tail run in ascending code-point order
# Faces standing where the whole-body animal (or the kiss) would stand.
STAND_INS = {341: 0x1F401, 344: 0x1F404, 348: 0x1F408, 354: 0x1F40E, 361: 0x1F415,
             362: 0x1F416, 475: 0x1F48F}


def fail(message):
    sys.stderr.write("make_emoji_table: %s\n" % message)
    sys.exit(1)


def code_points_by_name():
    by_name = {}
    for cp in range(0xA0, 0x110000):
        name = unicodedata.name(chr(cp), None)
        if name:
            key = name.lower().replace(" ", "_").replace("-", "_")
            by_name.setdefault(key, []).append(cp)
    return by_name


def c_bytes(text):
    return "".join("\\x%02X" % b for b in text.encode("utf-8"))


def main():
    rows = ROWS.split()
    if len(rows) != ROW_COUNT:
        fail("%d rows instead of %d" % (len(rows), ROW_COUNT))
    by_name = code_points_by_name()
    table = []
    for index, row in enumerate(rows):
        selector = row.endswith("*")
        name = row.rstrip("*")
        if index in SHORT_NAMES:
            cp = SHORT_NAMES[index]
        else:
            found = by_name.get(name, [])
            if len(found) != 1:
                fail("row %d (%s): %d code points" % (index, name, len(found)))
            cp = found[0]
        text = chr(cp) + ("\uFE0F" if selector else "")
        table.append((cp, text, name))
    cps = [cp for cp, _, _ in table]
    if len(set(cps)) != len(cps):
        fail("a code point occurs twice")
    order = [STAND_INS.get(i, cps[i]) for i in range(ORDERED_ROWS)]
    if any(order[i] >= order[i + 1] for i in range(ORDERED_ROWS - 1)):
        fail("rows out of code-point order")
    out = ["// Generated by tools/make_emoji_table.py; do not edit.",
           "// {text, name}, one row per emoji in index order."]
    for cp, text, name in table:
        out.append('{"%s", "%s"},  // U+%04X' % (c_bytes(text), name, cp))
    sys.stdout.write("\n".join(out) + "\n")


main()
