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
