# Fetches a dependency's sources at a tag and builds them with ours, their warnings not counting as ours.
function(brickwork_fetch_dependency name repository tag)
  include(FetchContent)
  FetchContent_Declare(${name} GIT_REPOSITORY ${repository} GIT_TAG ${tag} GIT_SHALLOW ON SYSTEM)
  FetchContent_MakeAvailable(${name})
endfunction()
