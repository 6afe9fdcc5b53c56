/* The least a launcher must do on its direct path, as a yardstick: read the
 * settings file's start-up flag and spawn the game from its own folder; or,
 * when WINE names a loader, spawn that with the game's path, as a launcher
 * that knows its game to be a Windows program would. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern char** environ;

int main(void) {
  char settings[4096];
  snprintf(settings, sizeof settings, "%s/Tavelune/GameCfg.cfg", getenv("XDG_DATA_HOME"));
  unsigned char head[12];
  int handle = open(settings, O_RDONLY | O_CLOEXEC);
  if (handle < 0 || read(handle, head, sizeof head) != (ssize_t)sizeof head)
    return 1;
  close(handle);
  if (head[11] != 0)
    return 1;

  char game[4096];
  ssize_t length = readlink("/proc/self/exe", game, sizeof game - 16);
  if (length < 0)
    return 1;
  game[length] = '\0';
  *(strrchr(game, '/') + 1) = '\0';
  char folder[4096];
  strcpy(folder, game);
  strcat(game, "Ombrel.exe");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder);
  char* wine = getenv("WINE");
  char* argv[] = {wine != NULL ? wine : game, wine != NULL ? game : NULL, NULL};
  pid_t child;
  return posix_spawn(&child, argv[0], &actions, NULL, argv, environ) == 0 ? 0 : 1;
}
