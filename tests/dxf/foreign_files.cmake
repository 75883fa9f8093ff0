# Drawings other programs wrote, as Debian installs them (librecad-data,
# GPL-2, from LibreCAD 2.2.0): a part of the plan library whose dimension
# style names its text style where a handle belongs, a sheet frame with
# block attributes, a drawing ezdxf reads only in recover mode, the empty
# template, and parts of the electrical and power station libraries.
set(_lc /usr/share/librecad/library)
set(KELDA_FOREIGN_DXF_FILES
    ${_lc}/plan/air_water/aw10.dxf
    ${_lc}/sheets/A1H.dxf
    ${_lc}/misc/tux.dxf
    ${_lc}/templates/empty.dxf
    ${_lc}/elektro/relay-iso/Relay.dxf
    ${_lc}/power_station/ed72.dxf)

# Drawings FreeCAD and OpenSCAD wrote, kept in the tree (fixtures/SOURCES.md
# names their packages and licences).
set(KELDA_FIXTURE_DXF_FILES
    ${CMAKE_CURRENT_LIST_DIR}/fixtures/freecad-A3_Landscape.dxf
    ${CMAKE_CURRENT_LIST_DIR}/fixtures/freecad-A4_Landscape_ISO7200.dxf
    ${CMAKE_CURRENT_LIST_DIR}/fixtures/freecad-Square.dxf
    ${CMAKE_CURRENT_LIST_DIR}/fixtures/openscad-circle-advanced.dxf
    ${CMAKE_CURRENT_LIST_DIR}/fixtures/openscad-dim-all.dxf
    ${CMAKE_CURRENT_LIST_DIR}/fixtures/openscad-ellipse-arc-rot.dxf
    ${CMAKE_CURRENT_LIST_DIR}/fixtures/openscad-lwpolyline2.dxf
    ${CMAKE_CURRENT_LIST_DIR}/fixtures/openscad-multiple-layers.dxf
    ${CMAKE_CURRENT_LIST_DIR}/fixtures/openscad-polygon-mesh.dxf
    ${CMAKE_CURRENT_LIST_DIR}/fixtures/openscad-transform-insert.dxf)
