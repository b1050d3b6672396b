# Installs the generated assets: exactly the files the asset generator listed
# in its manifest, so nothing a build or a test run left in the game folder
# (saves, screenshots, temporary files) reaches the installed tree.
if(NOT EXISTS "${GRIMVALE_ASSET_MANIFEST}")
  message(FATAL_ERROR "No asset manifest at ${GRIMVALE_ASSET_MANIFEST}: build the project before installing")
endif()
file(STRINGS "${GRIMVALE_ASSET_MANIFEST}" grimvale_assets)
list(LENGTH grimvale_assets grimvale_asset_count)
message(STATUS "Installing ${grimvale_asset_count} generated assets")
foreach(asset IN LISTS grimvale_assets)
  get_filename_component(asset_dir "${asset}" DIRECTORY)
  # Quiet: a line per picture would bury the rest of the install log.
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${GRIMVALE_ASSET_INSTALL_DIR}/${asset_dir}" TYPE FILE
       MESSAGE_NEVER FILES "${GRIMVALE_GAME_DIR}/${asset}")
endforeach()
