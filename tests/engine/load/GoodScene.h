/*
 * Holds one complete, valid scene as JSON text for tests to load or alter. The tables at the top
 * define curves, sounds, materials, images and prefabs, and component fields pick them by name.
 * Objects point at each other by path: a leading slash starts at the scene roots, and other paths
 * start at the object that holds the field. The component types, field names and method names must
 * match those described in LoaderTestTypes.h, so the two have to change together.
 */
#pragma once
// A small scene that uses every value kind, prefabs with overrides, references of every kind and
// a binding. Shared by the loading test and the mutation test.
namespace loadtest {

inline constexpr const char* kGoodScene = R"json({
  "format": 1,
  "curves": {
    "bump": {"keys": [[0, 0, 0, 0], [0.5, 1, 0, 0], [1, 0, 0, 0]]}
  },
  "sounds": {
    "Horn": {"sampleRate": 8000, "notes": [
      {"wave": "Square", "duration": 0.1, "startHz": 440, "endHz": 440}]},
    "Bell": {"sampleRate": 8000, "gain": 0.5, "repeat": 2, "period": 0.1, "notes": [
      {"wave": "Sine", "duration": 0.05, "startHz": 880, "endHz": 660, "volume": 0.8}]}
  },
  "materials": {
    "Paint": {"color": "#ff000080", "colors": {"_EmissionColor": [0, 1, 0]}}
  },
  "images": {
    "Red": {"tint": [1, 0, 0, 1]},
    "Green": {"tint": "#00ff00"}
  },
  "prefabs": {
    "Walker": {
      "name": "Walker",
      "tag": "Human",
      "components": [
        {"type": "Marker", "fields": {"id": 7}},
        {"type": "Probe", "fields": {
          "title": "walker", "node": ".", "button": "/Hud/Push",
          "onPush": [{"target": "/Hud/Push", "component": "Button", "method": "Press"}]}}
      ],
      "children": [{"name": "Hat", "transform": {"position": [0, 2, 0]}}]
    }
  },
  "objects": [
    {"name": "Hud", "layer": 5, "children": [
      {"name": "Push", "tag": "Player", "components": [{"type": "Button", "fields": {"label": "go"}}]},
      {"name": "Spare", "components": [{"type": "Button"}]}
    ]},
    {"name": "Route", "children": [
      {"name": "P0"},
      {"name": "P1", "transform": {"position": [10, 0, 0]}},
      {"name": "P2", "transform": {"position": [10, 0, 10]}}
    ]},
    {"name": "Crowd", "children": [
      {"prefab": "Walker", "count": 3, "name": "Ped{i}", "transform": {"position": [1, 0, 1]},
       "overrides": [
         {"transform": {"position": [5, 0, 5]},
          "components": [{"type": "Probe", "fields": {"speed": 2.5}}]},
         {"name": "Leader", "active": false,
          "components": [{"type": "Marker", "enabled": false, "fields": {"id": 99}}]}
       ]}
    ]},
    {"name": "Main", "tag": "Finish",
     "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
     "components": [
       {"type": "Probe", "fields": {
         "flag": true, "count": -42, "speed": 1.5, "title": "main", "lane": "Direct",
         "gap": [1, 2], "offset": [1, 2, 3], "tint": "#336699", "curve": "bump",
         "words": ["a", "b"], "path": [[0, 0, 0], [1, 1, 1]],
         "object": "/Route", "node": "Child", "button": "/Hud/Push", "peer": "Child",
         "route": "/Route/*", "buttons": ["/Hud/Push", "/Hud/Spare"], "crowd": ["../Crowd/*"],
         "clip": "Horn", "clips": ["Horn", "Bell"], "material": "Paint", "image": "Red",
         "images": ["Red", "Green"],
         "stops": [{"label": "start", "wait": 0.5, "at": "/Route/P0"},
                   {"label": "bank", "at": "../Route/P1"}],
         "onPush": [{"target": "/Hud/Push", "component": "Button", "method": "Press"},
                    {"target": "Child", "component": "Button", "method": "Press"}]}}
     ],
     "children": [
       {"name": "Child", "components": [
         {"type": "Button"},
         {"type": "Probe", "fields": {
           "curve": {"keys": [[0, 1], [2, 3, 0.5, 0.5]]}, "lane": "Bar",
           "object": "..", "node": "../Child", "button": ".", "peer": "..", "onPush": []}}
       ]}
     ]}
  ]
})json";

}  // namespace loadtest
