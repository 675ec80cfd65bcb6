# Small video clips for the video tests and benchmarks, made at build time with the ffmpeg tool (a test oracle).
#   plotwave_video_clips(<target>)  makes <target> wait for the clips and defines PLOTWAVE_VIDEO_CLIPS (their
#                                   folder), or leaves it undefined without ffmpeg (the tests then skip).

set(PLOTWAVE_VIDEO_CLIPS_DIR ${CMAKE_BINARY_DIR}/video-clips)

function(plotwave_video_clip name)
  cmake_parse_arguments(ARG "" "" "ARGS" ${ARGN})
  add_custom_command(OUTPUT ${PLOTWAVE_VIDEO_CLIPS_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PLOTWAVE_VIDEO_CLIPS_DIR}
    COMMAND ${PLOTWAVE_FFMPEG} -nostdin -hide_banner -loglevel error -y ${ARG_ARGS} ${PLOTWAVE_VIDEO_CLIPS_DIR}/${name}
    VERBATIM)
endfunction()

function(plotwave_video_clips target)
  if(NOT PLOTWAVE_FFMPEG)
    return()
  endif()
  if(NOT TARGET plotwave_video_clip_files)
    # 32 x 16, top half red and bottom half blue, 10 frames a second for half a second.
    plotwave_video_clip(orient.mp4 ARGS -f lavfi -i color=c=red:s=32x8:r=10:d=0.5
      -f lavfi -i color=c=blue:s=32x8:r=10:d=0.5 -filter_complex [0][1]vstack,format=yuv420p -c:v libx264 -g 1)
    plotwave_video_clip(red.mp4 ARGS -filter_complex "color=c=red:s=32x16:r=10:d=0.5,format=yuv420p" -c:v libx264)
    # Red for half a second, then green for half a second.
    plotwave_video_clip(sequence.mp4 ARGS -f lavfi -i color=c=red:s=32x16:r=10:d=0.5
      -f lavfi -i color=c=lime:s=32x16:r=10:d=0.5 -filter_complex [0][1]concat=n=2:v=1,format=yuv420p -c:v libx264)
    # 6 x 4, top half red and bottom half blue: narrower than the scaler's vector stores.
    plotwave_video_clip(narrow.mp4 ARGS -f lavfi -i color=c=red:s=6x2:r=10:d=0.3
      -f lavfi -i color=c=blue:s=6x2:r=10:d=0.3 -filter_complex [0][1]vstack,format=yuv420p -c:v libx264 -g 1)
    plotwave_video_clip(odd.mp4 ARGS -filter_complex "color=c=red:s=33x17:r=10:d=0.3,format=yuv444p" -c:v libx264)
    # Wider than the players accept.
    plotwave_video_clip(wide.mp4 ARGS -f lavfi -i color=c=red:s=8200x16:r=10:d=0.1 -pix_fmt yuv420p -c:v libx264)
    plotwave_video_clip(hd.mp4 ARGS -filter_complex "testsrc=s=1280x720:r=30:d=2,format=yuv420p" -c:v libx264)
    # The same pictures with a stereo AAC tone at 44.1 kHz (resampled to the mixer's 48 kHz as it plays).
    plotwave_video_clip(hd-sound.mp4 ARGS -f lavfi -i testsrc=s=1280x720:r=30:d=2 -f lavfi -i sine=f=440:d=2:r=44100
      -ac 2 -pix_fmt yuv420p -c:v libx264 -c:a aac)
    # Red for a second, with a 1 kHz tone at half scale for its first half and silence for the second (AAC, mono,
    # 44.1 kHz); and the same with every byte of its sound packets scrambled.
    plotwave_video_clip(tone.mp4 ARGS -f lavfi -i color=c=red:s=32x16:r=10:d=1
      -f lavfi -i sine=f=1000:d=0.5:r=44100,apad=whole_dur=1,volume=4 -c:v libx264 -pix_fmt yuv420p -c:a aac)
    add_custom_command(OUTPUT ${PLOTWAVE_VIDEO_CLIPS_DIR}/broken-sound.mp4
      COMMAND ${PLOTWAVE_FFMPEG} -nostdin -hide_banner -loglevel error -y -i ${PLOTWAVE_VIDEO_CLIPS_DIR}/tone.mp4
        -c copy -bsf:a noise=1 ${PLOTWAVE_VIDEO_CLIPS_DIR}/broken-sound.mp4
      DEPENDS ${PLOTWAVE_VIDEO_CLIPS_DIR}/tone.mp4 VERBATIM)
    add_custom_command(OUTPUT ${PLOTWAVE_VIDEO_CLIPS_DIR}/red.MP4
      COMMAND ${CMAKE_COMMAND} -E copy ${PLOTWAVE_VIDEO_CLIPS_DIR}/red.mp4 ${PLOTWAVE_VIDEO_CLIPS_DIR}/red.MP4
      DEPENDS ${PLOTWAVE_VIDEO_CLIPS_DIR}/red.mp4 VERBATIM)
    set(clips orient.mp4 red.mp4 red.MP4 sequence.mp4 narrow.mp4 odd.mp4 wide.mp4 hd.mp4 hd-sound.mp4 tone.mp4 broken-sound.mp4)
    list(TRANSFORM clips PREPEND ${PLOTWAVE_VIDEO_CLIPS_DIR}/)
    add_custom_target(plotwave_video_clip_files DEPENDS ${clips})
  endif()
  add_dependencies(${target} plotwave_video_clip_files)
  target_compile_definitions(${target} PRIVATE PLOTWAVE_VIDEO_CLIPS="${PLOTWAVE_VIDEO_CLIPS_DIR}")
endfunction()
