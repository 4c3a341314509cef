# Sourced by the tools that build earlier versions of a few files
# (tools/measure_encoding.sh, tools/compare_text_pictures.sh).
#
# commit_files REPO COMMIT FOLDER PATH...: writes each PATH as it stands at
# COMMIT of the git checkout REPO to FOLDER/PATH; a file that already holds
# those bytes is left as it is, so that a build does not compile it again.
commit_files() {
  local repo="$1" commit="$2" folder="$3" path
  shift 3
  for path in "$@"; do
    mkdir -p "$(dirname "$folder/$path")"
    git -C "$repo" show "$commit:$path" > "$folder/$path.new"
    if cmp -s "$folder/$path.new" "$folder/$path"; then
      rm "$folder/$path.new"
    else
      mv "$folder/$path.new" "$folder/$path"
    fi
  done
}
