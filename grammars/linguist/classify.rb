# Classifies files with Debian's github-linguist, as it is ("today") or
# with this folder's languages.yml and heuristics.yml added ("proposed"),
# and counts how many of each expected language it gets right.
#
#   ruby classify.rb today|proposed < LIST
#
# LIST has a line per file: its group, the language it is, the name it is
# classified under (its extension is what counts, so a Common Lisp source
# can stand as a .lsp file), and its path, separated by tabs. Prints JSON:
# for each group, the files, those classified right, and what the others
# were classified as, and how many the heuristics alone decided right.
# "proposed" also trains Linguist's classifier on the files of
# samples/LANGUAGE/, as the samples of a request would; the classifier
# decides where no heuristic does.
require 'fileutils'
require 'json'
require 'tmpdir'
require 'yaml'

mode = ARGV.fetch(0) { abort 'usage: ruby classify.rb today|proposed < LIST' }
abort "classify.rb: unknown mode #{mode} (today or proposed)" unless %w[today proposed].include?(mode)

gem 'github-linguist'
work = nil
if mode == 'proposed'
  # A copy of the library with the two languages and their heuristics in
  # its data files, loaded before the installed one.
  here = __dir__
  # The library's folder, which `gem` above put on the load path.
  installed = $LOAD_PATH.find { |folder| File.file?(File.join(folder, 'linguist.rb')) } or
    abort 'classify.rb: github-linguist is not on the load path'
  work = Dir.mktmpdir('lspcolor-linguist-')
  FileUtils.cp_r(File.join(installed, '.'), work)
  data = File.join(work, 'linguist')

  languages = JSON.parse(File.read(File.join(data, 'languages.json')))
  added = YAML.safe_load(File.read(File.join(here, 'languages.yml')))
  added.each_key { |name| abort "classify.rb: #{name} is already a language" if languages.key?(name) }
  File.write(File.join(data, 'languages.json'), JSON.generate(languages.merge(added)))

  heuristics = YAML.safe_load(File.read(File.join(data, 'heuristics.yml')))
  ours = YAML.safe_load(File.read(File.join(here, 'heuristics.yml')))
  # The rules of ours replace those of the same extensions in Linguist's.
  taken = ours['disambiguations'].flat_map { |entry| entry['extensions'] }
  heuristics['disambiguations'].each { |entry| entry['extensions'] -= taken }
  heuristics['disambiguations'].reject! { |entry| entry['extensions'].empty? }
  heuristics['disambiguations'] = ours['disambiguations'] + heuristics['disambiguations']
  File.write(File.join(data, 'heuristics.yml'), YAML.dump(heuristics))
  $LOAD_PATH.unshift(work)
end

begin
  require 'linguist'
  if mode == 'proposed'
    added.each_key do |language|
      Dir[File.join(here, 'samples', language, '*')].sort.each do |sample|
        Linguist::Classifier.train!(Linguist::Samples.cache, language, File.binread(sample))
      end
    end
  end
  tally = Hash.new { |hash, key| hash[key] = { 'files' => 0, 'right' => 0, 'by_heuristics' => 0, 'as' => Hash.new(0) } }
  $stdin.each_line do |line|
    group, expected, name, path = line.chomp.split("\t", 4)
    abort "classify.rb: not four fields: #{line.inspect}" if path.nil?
    blob = Linguist::Blob.new(name, File.binread(path))
    got = Linguist.detect(blob)&.name || '(none)'
    row = tally[group]
    row['files'] += 1
    # What the heuristics alone say, among the languages of the extension.
    decided = Linguist::Heuristics.call(blob, Linguist::Language.find_by_extension(name))
    row['by_heuristics'] += 1 if decided.map(&:name) == [expected]
    if got == expected
      row['right'] += 1
    else
      row['as'][got] += 1
    end
  end
  puts JSON.generate(tally)
ensure
  FileUtils.rm_rf(work) if work
end
