! One case per run, chosen by the number on standard input: REWIND, BACKSPACE, ENDFILE, FLUSH
! and INQUIRE as the bridge maps them onto the run-time's statements.
program positioning
  use iso_c_binding, only: c_ptr, c_char, c_int, c_null_char, c_associated
  implicit none
  interface
    ! The C library's own stream functions: a reader that shares nothing with the run-time.
    type(c_ptr) function fopen(path, mode) bind(c, name='fopen')
      import :: c_ptr, c_char
      character(kind=c_char) :: path(*), mode(*)
    end function fopen
    type(c_ptr) function fgets(buffer, size, stream) bind(c, name='fgets')
      import :: c_ptr, c_char, c_int
      character(kind=c_char) :: buffer(*)
      integer(c_int), value :: size
      type(c_ptr), value :: stream
    end function fgets
    integer(c_int) function fclose(stream) bind(c, name='fclose')
      import :: c_ptr, c_int
      type(c_ptr), value :: stream
    end function fclose
  end interface
  integer :: k, i, n, ios
  character(len=20) :: line
  character(len=40) :: msg
  read(*,*) k
  select case (k)
  case (1)
    ! Three records written, REWIND, the same three read back.
    call write_three()
    rewind(3)
    do i = 1, 3
      read(3, '(A)') line
      write(*, '(1X,A)') trim(line)
    end do
  case (2)
    ! BACKSPACE after a READ gives that record again; two steps back from the end give the
    ! second record; at the file's start BACKSPACE does nothing.
    call write_three()
    rewind(3)
    read(3, '(A)') line
    read(3, '(A)') line
    backspace(3)
    read(3, '(A)') line
    write(*, '(1X,A)') trim(line)
    read(3, '(A)') line
    backspace 3
    backspace 3
    read(3, '(A)') line
    write(*, '(1X,A)') trim(line)
    rewind 3
    backspace 3
    read(3, '(A)') line
    write(*, '(1X,A)') trim(line)
  case (3)
    ! ENDFILE after the first record: a READ there takes END=, and after REWIND only the
    ! first record is left.
    call write_three()
    rewind(3)
    read(3, '(A)') line
    endfile(3)
    read(3, '(A)', end=30) line
    write(*, '(1X,A)') 'no end of file'
30  rewind(3)
    n = 0
    do
      read(3, '(A)', end=31) line
      n = n + 1
    end do
31  write(*, '(1X,A,I2)') 'records left:', n
  case (4)
    ! A record in the unit's buffer reaches the file at FLUSH, not before.
    open(3, file='work.dat', status='REPLACE')
    write(3, '(A)') 'flushed record'
    call second_reader('before FLUSH:')
    flush(3)
    call second_reader('after FLUSH:')
  case (5)
    ! INQUIRE of a file open on a unit, by unit and by name; of the same file closed; of a
    ! missing file; of a unit not connected.
    open(3, file='work.dat', status='REPLACE')
    write(3, '(A)') 'one record'
    call ask_unit(3)
    call ask_file('work.dat')
    close(3)
    call ask_file('work.dat')
    call ask_file('missing.dat')
    call ask_unit(3)
  case (6)
    ! RECL= and NEXTREC= as INTEGER(8), the kinds of the other results converted by the
    ! compiled code.
    call ask_direct()
  case (7)
    ! Statuses of statements not allowed on a direct-access unit: IOSTAT=, ERR=, IOMSG=; a
    ! unit not connected is left as it is, with status 0.
    open(4, file='direct.dat', access='DIRECT', recl=8, form='FORMATTED')
    backspace(4, iostat=ios)
    write(*, '(1X,A,I6)') 'backspace iostat=', ios
    endfile(4, err=70)
    write(*, '(1X,A)') 'no error'
70  write(*, '(1X,A)') 'endfile took ERR='
    msg = 'unchanged'
    rewind(4, iostat=ios, iomsg=msg)
    write(*, '(1X,A)') trim(msg)
    rewind(9, iostat=ios)
    write(*, '(1X,A,I2)') 'rewind of unit 9: iostat=', ios
    flush(4, iostat=ios)
    write(*, '(1X,A,I2)') 'flush: iostat=', ios
  case (8)
    ! A status with no specifier to take it: the run-time's report names the line.
    open(4, file='direct.dat', access='DIRECT', recl=8, form='FORMATTED')
    backspace 4
  case (9)
    ! Record numbers in reports after positioning: BACKSPACE at the file's start stays
    ! before record 1.
    call write_three()
    rewind(3)
    backspace(3)
    backspace(3)
    read(3, *) i
  case (10)
    ! ENDFILE after record 1, then BACKSPACE: the end of file comes again as record 2.
    call write_three()
    rewind(3)
    read(3, '(A)') line
    endfile(3)
    backspace(3)
    read(3, *) i
  case (11)
    ! REWIND after two records: the next READ is record 1 again.
    call write_three()
    rewind(3)
    read(3, '(A)') line
    read(3, '(A)') line
    rewind(3)
    read(3, *) i
  case (12)
    ! Two BACKSPACEs after the end of file: record 3 again.
    call write_three()
    rewind(3)
    do i = 1, 3
      read(3, '(A)') line
    end do
    read(3, '(A)', iostat=ios) line
    backspace(3)
    backspace(3)
    read(3, *) i
  end select

contains

  subroutine write_three()
    open(3, file='work.dat', status='REPLACE')
    do i = 1, 3
      write(3, '(A,I1)') 'record ', i
    end do
  end subroutine write_three

  ! What a reader outside the run-time sees of work.dat's first line.
  subroutine second_reader(label)
    character(len=*), intent(in) :: label
    type(c_ptr) :: f, got
    character(kind=c_char) :: buffer(40)
    integer(c_int) :: closed
    character(len=40) :: text
    integer :: j
    text = '(nothing)'
    f = fopen('work.dat' // c_null_char, 'r' // c_null_char)
    got = fgets(buffer, 40_c_int, f)
    if (c_associated(got)) then
      text = ''
      do j = 1, 40
        if (buffer(j) == c_null_char .or. buffer(j) == achar(13)) exit
        text(j:j) = buffer(j)
      end do
    end if
    closed = fclose(f)
    write(*, '(1X,A,1X,A)') label, trim(text)
  end subroutine second_reader

  subroutine ask_unit(u)
    integer, intent(in) :: u
    logical :: exist, opened, named
    integer :: number, recl
    character(len=12) :: name, access, form, position, action, seq, dir
    name = '-'
    inquire(unit=u, exist=exist, opened=opened, named=named, number=number, name=name, &
            access=access, form=form, position=position, action=action, sequential=seq, &
            direct=dir, recl=recl)
    write(*, '(1X,A,I2,3L2,I3,1X,A)') 'unit', u, exist, opened, named, number, trim(name)
    write(*, '(1X,6(A,1X),I11)') trim(access), trim(form), trim(position), trim(action), &
            trim(seq), trim(dir), recl
  end subroutine ask_unit

  subroutine ask_file(file)
    character(len=*), intent(in) :: file
    logical :: exist, opened, named
    integer :: number
    character(len=12) :: name, access, read, write, readwrite, blank, delim, pad
    inquire(file=file, exist=exist, opened=opened, named=named, number=number, name=name, &
            access=access, read=read, write=write, readwrite=readwrite, blank=blank, &
            delim=delim, pad=pad)
    write(*, '(1X,A,1X,A,3L2,I3,1X,A)') 'file', file, exist, opened, named, number, trim(name)
    write(*, '(1X,7(A,1X))') trim(access), trim(read), trim(write), trim(readwrite), &
            trim(blank), trim(delim), trim(pad)
  end subroutine ask_file

  subroutine ask_direct()
    logical(1) :: exist
    integer(2) :: number
    integer(8) :: recl, nextrec
    character(len=12) :: access, sequential, direct, formatted, unformatted
    open(4, file='direct.dat', access='DIRECT', recl=8, form='FORMATTED')
    write(4, '(I8)', rec=3) 33
    nextrec = -5
    inquire(4, exist=exist, number=number, recl=recl, nextrec=nextrec, access=access, &
            sequential=sequential, direct=direct, formatted=formatted, unformatted=unformatted)
    write(*, '(1X,L1,I3,2I4,5(1X,A))') exist, number, int(recl), int(nextrec), trim(access), &
            trim(sequential), trim(direct), trim(formatted), trim(unformatted)
  end subroutine ask_direct

end program positioning
